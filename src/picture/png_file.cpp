#include "picture/png_file.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "picture/file_digest.h"
#include "picture/memory_budget.h"
#include "picture/size_limits.h"

namespace cobble {

namespace {

// Ancillary chunks (text, profiles, metadata) are never used, so libspng may
// keep only a little of them; a file that needs more is refused instead of
// letting it claim memory.
constexpr std::size_t max_chunk_bytes = std::size_t{8} << 20;
constexpr std::size_t max_chunk_cache_bytes = std::size_t{32} << 20;

[[noreturn]] void fail(std::string_view name, const std::string& reason) {
    throw std::runtime_error(std::string(name) + ": " + reason);
}

// The width and height as the header states them. libspng refuses a header
// over the image limits without reporting its size, so the size is taken from
// the bytes themselves; the header is always the first chunk, right after
// the 8-byte signature and the chunk's length and type.
std::string stated_size(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t width_at = 16;
    if (bytes.size() < width_at + 8) return "the stated size";
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
               (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
    };
    return size_text(be32(width_at), be32(width_at + 4)) + " pixels";
}

std::string reason_for(int error, std::span<const std::uint8_t> bytes) {
    switch (error) {
        case SPNG_ECHUNK_CRC:
            return "damaged (checksum mismatch)";
        case SPNG_IO_EOF:
        case SPNG_EOF:
            return "truncated (the file ends early)";
        case SPNG_EUSER_WIDTH:
        case SPNG_EUSER_HEIGHT:
            return stated_size(bytes) + " is over the limit of " + size_limits_text();
        // libspng reports its chunk limits as running out of memory.
        case SPNG_EMEM:
        case SPNG_ECHUNK_LIMITS:
            return "needs more memory than allowed (ancillary chunks are limited to " +
                   std::to_string(max_chunk_cache_bytes >> 20) + " MiB)";
        default:
            return std::string("damaged (") + spng_strerror(error) + ")";
    }
}

std::string over_file_limit() {
    return "file is over the limit of " + std::to_string(max_png_file_bytes) + " bytes";
}

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// Rounds a 16-bit sample to the nearest 8-bit one.
std::uint8_t to_8_bits(std::uint16_t v) {
    return std::uint8_t((std::uint32_t(v) * 255 + 32767) / 65535);
}

void check_size(std::uint32_t width, std::uint32_t height, std::string_view name) {
    if (!within_size_limits(width, height)) {
        fail(name, size_text(width, height) + " pixels is over the limit of " +
                       size_limits_text());
    }
}

constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The file's first bytes: the signature, and the header's length, type, width
// and height, which messages quote. Checked here rather than left to the
// decoder, which calls a file shorter than the signature truncated.
void check_start(std::span<const std::uint8_t> start, std::string_view name) {
    if (start.empty()) fail(name, "empty file");
    if (start.size() < std::size(signature) || !std::equal(std::begin(signature), std::end(signature), start.begin())) {
        fail(name, "not a PNG file");
    }
}

// The rows of a picture that equal a known one are only compared with it: a
// buffer of its own is allocated at the first row that differs, with the
// equal rows before it copied over, so that decoding a file whose pixels are
// already held allocates nothing.
class RowSink {
public:
    RowSink(int width, int height, const Picture& likely)
        : width_(width), height_(height), likely_(likely.width == width && likely.height == height ? &likely : nullptr) {
        if (likely_) {
            row_.resize(row_bytes());
        } else {
            out_.emplace(width, height);
        }
    }

    std::size_t row_bytes() const { return std::size_t(width_) * 4; }

    // Where row `y` is decoded to.
    std::uint8_t* row(int y) { return out_ ? out_->pixel(0, y) : row_.data(); }

    // Row `y` has been decoded to row(y).
    void done(int y) {
        if (out_ || std::memcmp(row_.data(), likely_->pixel(0, y), row_bytes()) == 0) return;
        out_.emplace(width_, height_);
        std::memcpy(out_->data(), likely_->rgba.data(), std::size_t(y) * row_bytes());
        std::memcpy(out_->pixel(0, y), row_.data(), row_bytes());
        row_ = {};
    }

    Picture picture() && { return out_ ? Picture(std::move(*out_)) : *likely_; }

private:
    int width_;
    int height_;
    const Picture* likely_;
    std::vector<std::uint8_t> row_;
    std::optional<PictureWriter> out_;
};

// Interlaced pictures arrive in seven passes over the whole picture, so they
// are decoded whole and compared at the end.
Picture decode_interlaced(spng_ctx* ctx, const spng_ihdr& header, int format, std::size_t decoded_bytes,
                          const Picture& likely, const std::function<void(int)>& check) {
    PictureWriter picture(int(header.width), int(header.height));
    if (format == SPNG_FMT_RGBA16) {
        check_memory(decoded_bytes, "its 16-bit samples");
        std::vector<std::uint16_t> samples(decoded_bytes / 2);
        check(spng_decode_image(ctx, samples.data(), decoded_bytes, format, SPNG_DECODE_TRNS));
        std::transform(samples.begin(), samples.end(), picture.data(), to_8_bits);
    } else {
        check(spng_decode_image(ctx, picture.data(), decoded_bytes, format, SPNG_DECODE_TRNS));
    }
    Picture decoded = std::move(picture);
    return decoded == likely ? likely : decoded;
}

Picture decode_rows(spng_ctx* ctx, const spng_ihdr& header, int format, const Picture& likely,
                    const std::function<void(int)>& check) {
    check(spng_decode_image(ctx, nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    const int height = int(header.height);
    RowSink sink(int(header.width), height, likely);
    std::vector<std::uint16_t> deep(format == SPNG_FMT_RGBA16 ? sink.row_bytes() : 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = sink.row(y);
        const int error = deep.empty() ? spng_decode_row(ctx, row, sink.row_bytes())
                                       : spng_decode_row(ctx, deep.data(), deep.size() * 2);
        // The last row reports the end of the picture.
        if (!(error == SPNG_OK || (error == SPNG_EOI && y == height - 1))) check(error);
        if (!deep.empty()) std::transform(deep.begin(), deep.end(), row, to_8_bits);
        sink.done(y);
    }
    return std::move(sink).picture();
}

// Decodes from a context whose input is set.
Picture decode(spng_ctx* ctx, std::string_view name, const Picture& likely,
               const std::function<void(int)>& check) {
    check(spng_set_image_limits(ctx, std::uint32_t(max_side), std::uint32_t(max_side)));
    check(spng_set_chunk_limits(ctx, max_chunk_bytes, max_chunk_cache_bytes));

    spng_ihdr header{};
    check(spng_get_ihdr(ctx, &header));
    check_size(header.width, header.height, name);

    // 16-bit files are decoded at full depth so that a key colour is matched
    // against all 16 bits; the rounding to 8 bits is done here.
    const bool deep = header.bit_depth == 16;
    const int format = deep ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    const std::size_t expected = std::size_t(header.width) * header.height * (deep ? 8 : 4);
    std::size_t decoded_bytes = 0;
    check(spng_decoded_image_size(ctx, format, &decoded_bytes));
    if (decoded_bytes != expected) fail(name, "damaged (unexpected decoded size)");

    Picture picture = header.interlace_method == SPNG_INTERLACE_NONE
                          ? decode_rows(ctx, header, format, likely, check)
                          : decode_interlaced(ctx, header, format, decoded_bytes, likely, check);
    // The decoder stops at the end of the compressed stream; reading the rest
    // of the file checks what follows, the last data chunk's checksum included.
    check(spng_decode_chunks(ctx));
    return picture;
}

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The file for the decoder, in the decoder's steps: its first bytes from
// memory, then the rest, never past the size limit, also for a file that grows
// or has no stated size.
struct FileStream {
    FileStream(std::FILE* file_, std::span<const std::uint8_t> start_) : file(file_), start(start_) {}

    std::FILE* file;
    std::span<const std::uint8_t> start;
    FileDigest digest;
    std::size_t served = 0;
    bool over_limit = false;
    int read_error = 0;

    static int read(spng_ctx*, void* user, void* dest, std::size_t length) {
        auto& stream = *static_cast<FileStream*>(user);
        if (stream.served + length > max_png_file_bytes) {
            stream.over_limit = true;
            return SPNG_IO_ERROR;
        }
        auto* to = static_cast<std::uint8_t*>(dest);
        std::size_t got = 0;
        if (stream.served < stream.start.size()) {
            got = std::min(length, stream.start.size() - stream.served);
            std::memcpy(to, stream.start.data() + stream.served, got);
        }
        got += std::fread(to + got, 1, length - got, stream.file);
        stream.served += got;
        stream.digest.add({to, got});
        if (got == length) return SPNG_OK;
        if (std::ferror(stream.file)) {
            stream.read_error = errno;
            return SPNG_IO_ERROR;
        }
        return SPNG_IO_EOF;
    }

    // Reads what the decoder left after the picture's end, into the digest.
    void drain() {
        std::array<std::uint8_t, 1 << 16> buffer;
        std::size_t got = 0;
        do {
            got = std::fread(buffer.data(), 1, buffer.size(), file);
            served += got;
            digest.add({buffer.data(), got});
            over_limit = served > max_png_file_bytes;
        } while (got == buffer.size() && !over_limit);
        if (std::ferror(file)) read_error = errno;
    }
};

// Whether the file, of which `start` has been read, has the digest `known`
// from start to end. Leaves the file where `start` ends.
bool has_digest(std::FILE* file, std::span<const std::uint8_t> start, const FileDigest::Value& known) {
    FileStream stream{file, start};
    stream.digest.add(start);
    stream.served = start.size();
    stream.drain();
    const bool same = !stream.over_limit && stream.read_error == 0 && stream.digest.value() == known;
    if (!same && std::fseek(file, long(start.size()), SEEK_SET) != 0) {
        throw std::runtime_error(std::string("cannot read again: ") + std::strerror(errno));
    }
    return same;
}

}  // namespace

Picture read_png_bytes(std::span<const std::uint8_t> bytes, std::string_view name) {
    check_start(bytes, name);
    if (bytes.size() > max_png_file_bytes) fail(name, over_file_limit());
    Context ctx(spng_ctx_new(0));
    if (!ctx) fail(name, "out of memory for the decoder");
    const auto check = [&](int error) {
        if (error != SPNG_OK) fail(name, reason_for(error, bytes));
    };
    check(spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()));
    return decode(ctx.get(), name, Picture(), check);
}

Picture read_png(const std::filesystem::path& path, const Picture& likely) {
    const std::string name = path.string();
    return memory_action(path, "read", [&] {
        std::unique_ptr<std::FILE, FileClose> file(std::fopen(name.c_str(), "rb"));
        if (!file) fail(name, std::string("cannot open: ") + std::strerror(errno));
        // The stated size refuses a large file without reading it.
        std::error_code no_size;
        const std::uintmax_t stated = std::filesystem::file_size(path, no_size);
        if (!no_size && stated > max_png_file_bytes) fail(name, over_file_limit());

        std::uint8_t start_bytes[24];
        const std::size_t got = std::fread(start_bytes, 1, sizeof start_bytes, file.get());
        if (std::ferror(file.get())) fail(name, std::string("cannot read: ") + std::strerror(errno));
        const std::span<const std::uint8_t> start(start_bytes, got);
        check_start(start, name);

        Context ctx(spng_ctx_new(0));
        if (!ctx) fail(name, "out of memory for the decoder");
        // A file that holds what it held when `likely` was read from it
        // needs no decoding: its bytes are read and compared by digest.
        const FileDigest::Value* known = likely.rgba.file_digest();
        try {
            if (known && !no_size && has_digest(file.get(), start, *known)) return likely;
        } catch (const std::runtime_error& e) {
            fail(name, e.what());
        }
        FileStream stream{file.get(), start};
        const auto check = [&](int error) {
            if (error == SPNG_OK) return;
            if (stream.over_limit) fail(name, over_file_limit());
            if (stream.read_error != 0) fail(name, std::string("cannot read: ") + std::strerror(stream.read_error));
            fail(name, reason_for(error, start));
        };
        check(spng_set_png_stream(ctx.get(), &FileStream::read, &stream));
        Picture picture = decode(ctx.get(), name, likely, check);
        stream.drain();
        check(stream.over_limit || stream.read_error != 0 ? SPNG_IO_ERROR : SPNG_OK);
        picture.rgba.set_file_digest(stream.digest.value());
        return picture;
    });
}

}  // namespace cobble
