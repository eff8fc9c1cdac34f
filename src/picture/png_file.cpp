#include "picture/png_file.h"

#include <spng.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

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

}  // namespace

Picture read_png_bytes(std::span<const std::uint8_t> bytes, std::string_view name) {
    if (bytes.empty()) fail(name, "empty file");
    // Checked here rather than left to the decoder, which calls a file shorter
    // than the signature truncated.
    constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < std::size(signature) || !std::equal(std::begin(signature), std::end(signature), bytes.begin())) {
        fail(name, "not a PNG file");
    }
    if (bytes.size() > max_png_file_bytes) fail(name, over_file_limit());

    Context ctx(spng_ctx_new(0));
    if (!ctx) fail(name, "out of memory for the decoder");
    auto check = [&](int error) {
        if (error != SPNG_OK) fail(name, reason_for(error, bytes));
    };
    check(spng_set_image_limits(ctx.get(), std::uint32_t(max_side), std::uint32_t(max_side)));
    check(spng_set_chunk_limits(ctx.get(), max_chunk_bytes, max_chunk_cache_bytes));
    check(spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()));

    spng_ihdr header{};
    check(spng_get_ihdr(ctx.get(), &header));
    check_size(header.width, header.height, name);

    // 16-bit files are decoded at full depth so that a key colour is matched
    // against all 16 bits; the rounding to 8 bits is done here.
    const bool deep = header.bit_depth == 16;
    const int format = deep ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    const std::size_t expected = std::size_t(header.width) * header.height * (deep ? 8 : 4);
    std::size_t decoded_bytes = 0;
    check(spng_decoded_image_size(ctx.get(), format, &decoded_bytes));
    if (decoded_bytes != expected) fail(name, "damaged (unexpected decoded size)");

    Picture picture(int(header.width), int(header.height));
    if (deep) {
        std::vector<std::uint16_t> samples(decoded_bytes / 2);
        check(spng_decode_image(ctx.get(), samples.data(), decoded_bytes, format, SPNG_DECODE_TRNS));
        for (std::size_t i = 0; i < samples.size(); ++i) picture.rgba[i] = to_8_bits(samples[i]);
    } else {
        check(spng_decode_image(ctx.get(), picture.rgba.data(), decoded_bytes, format, SPNG_DECODE_TRNS));
    }
    // The decoder stops at the end of the compressed stream; reading the rest
    // of the file checks what follows, the last data chunk's checksum included.
    check(spng_decode_chunks(ctx.get()));
    return picture;
}

Picture read_png(const std::filesystem::path& path) {
    const std::string name = path.string();
    struct FileClose {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(name.c_str(), "rb"));
    if (!file) fail(name, std::string("cannot open: ") + std::strerror(errno));

    // The stated size refuses a large file without reading it; reading in
    // steps stops at the limit also for a file that grows or has no size.
    std::error_code no_size;
    const std::uintmax_t stated = std::filesystem::file_size(path, no_size);
    if (!no_size && stated > max_png_file_bytes) fail(name, over_file_limit());
    std::vector<std::uint8_t> bytes;
    if (!no_size) bytes.reserve(std::size_t(stated));
    constexpr std::size_t step = std::size_t{1} << 16;
    while (bytes.size() <= max_png_file_bytes) {
        const std::size_t at = bytes.size();
        bytes.resize(at + step);
        const std::size_t got = std::fread(bytes.data() + at, 1, step, file.get());
        bytes.resize(at + got);
        if (got < step) break;
    }
    if (std::ferror(file.get())) fail(name, std::string("cannot read: ") + std::strerror(errno));
    return read_png_bytes(bytes, name);
}

}  // namespace cobble
