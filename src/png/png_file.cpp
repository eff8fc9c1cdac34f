#include "png/png_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "picture/background_digest.h"
#include "picture/file_digest.h"
#include "picture/memory_budget.h"
#include "picture/size_limits.h"
#include "png/png_chunks.h"
#include "png/png_decode.h"

namespace cobble {

namespace {

// The size rules, checked before the pixels are allocated.
void check_size(const PngChunks& png, std::string_view name) {
    const PngHeader& header = png.header;
    const std::string size = size_text(header.width, header.height) + " pixels";
    if (header.width > max_png_side || header.height > max_png_side) {
        png_fail(name, size + " is over the limit of " + std::to_string(max_png_side) + " pixels a side");
    }
    if (filtered_bytes(header) > png.data_bytes * max_inflate_ratio) {
        png_fail(name, "damaged (its picture data is too short for " + size + ")");
    }
    check_memory(std::size_t(header.width) * header.height * 4,
                 "a " + size_text(header.width, header.height) + " picture");
}

Picture decode(std::span<const std::uint8_t> bytes, std::string_view name, const Picture& likely) {
    const PngChunks png = walk_png_chunks(bytes, name);
    check_size(png, name);
    return decode_png(png, name, likely);
}

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A file's bytes, read whole.
struct FileBytes {
    std::shared_ptr<std::uint8_t[]> data;
    std::size_t size = 0;

    std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
};

void check_read(std::FILE* file, const std::string& name) {
    if (std::ferror(file)) png_fail(name, std::string("cannot read: ") + std::strerror(errno));
}

// The whole file, within the memory budget, also for a file that grows while
// it is read or states no size.
FileBytes read_file(std::FILE* file, const std::filesystem::path& path, const std::string& name) {
    std::error_code no_size;
    const std::uintmax_t stated = std::filesystem::file_size(path, no_size);
    // One byte more than expected tells whether the file ends there.
    std::size_t capacity = no_size ? std::size_t{1} << 20 : std::size_t(stated) + 1;
    FileBytes read;
    for (;;) {
        check_memory(capacity, "its file of " + std::to_string(capacity) + " bytes");
        std::shared_ptr<std::uint8_t[]> bigger = allocate_bytes(capacity);
        if (read.size != 0) std::memcpy(bigger.get(), read.data.get(), read.size);
        read.data = std::move(bigger);
        read.size += std::fread(read.data.get() + read.size, 1, capacity - read.size, file);
        check_read(file, name);
        if (read.size < capacity) return read;
        capacity += std::max<std::size_t>(capacity / 2, std::size_t{1} << 20);
    }
}

// Whether the file holds the bytes of digest `known`, read a piece at a time
// so that no copy of it is held.
bool has_digest(std::FILE* file, const FileDigest::Value& known, const std::string& name) {
    FileDigest digest;
    std::array<std::uint8_t, 1 << 16> piece;
    std::size_t got = 0;
    do {
        got = std::fread(piece.data(), 1, piece.size(), file);
        digest.add({piece.data(), got});
    } while (got == piece.size());
    check_read(file, name);
    return digest.value() == known;
}

}  // namespace

Picture read_png_bytes(std::span<const std::uint8_t> bytes, std::string_view name) {
    const std::filesystem::path path(name);
    return memory_action(path, "read", [&] { return decode(bytes, name, Picture()); });
}

Picture read_png(const std::filesystem::path& path, const Picture& likely) {
    const std::string name = path.string();
    return memory_action(path, "read", [&] {
        std::unique_ptr<std::FILE, FileClose> file(std::fopen(name.c_str(), "rb"));
        if (!file) png_fail(name, std::string("cannot open: ") + std::strerror(errno));
        // A file that holds what it held when `likely` was read from it
        // needs no decoding.
        const FileDigest::Value* known = likely.rgba.file_digest();
        if (known) {
            if (has_digest(file.get(), *known, name)) return likely;
            std::rewind(file.get());
        }
        const FileBytes read = read_file(file.get(), path, name);
        file.reset();
        Picture picture = decode(read.bytes(), name, likely);
        picture.rgba.set_file_digest(std::make_shared<const BackgroundDigest>(read.data, read.size));
        return picture;
    });
}

}  // namespace cobble
