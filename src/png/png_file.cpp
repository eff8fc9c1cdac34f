#include "png/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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
    check_memory(std::size_t(header.width) * header.height * 4, "a " + size_text(header.width, header.height) +
                                                                     " picture");
}

Picture decode(std::span<const std::uint8_t> bytes, std::string_view name, const Picture& likely) {
    const PngChunks png = walk_png_chunks(bytes, name);
    check_size(png, name);
    return decode_png(png, name, likely);
}

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The whole file, within the memory budget, also for a file that grows while
// it is read or states no size.
std::vector<std::uint8_t> read_file(std::FILE* file, const std::filesystem::path& path, const std::string& name) {
    std::error_code no_size;
    const std::uintmax_t stated = std::filesystem::file_size(path, no_size);
    std::vector<std::uint8_t> bytes;
    std::size_t size = no_size ? 0 : std::size_t(stated);
    for (;;) {
        // One byte more than expected tells whether the file ends there.
        const std::size_t want = size + 1;
        check_memory(want, "its file of " + std::to_string(want) + " bytes");
        const std::size_t had = bytes.size();
        bytes.resize(want);
        const std::size_t got = std::fread(bytes.data() + had, 1, want - had, file);
        bytes.resize(had + got);
        if (std::ferror(file)) png_fail(name, std::string("cannot read: ") + std::strerror(errno));
        if (had + got < want) return bytes;
        size = want + std::max<std::size_t>(want / 2, std::size_t{1} << 20);
    }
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
        const std::vector<std::uint8_t> bytes = read_file(file.get(), path, name);
        file.reset();

        FileDigest digest;
        digest.add(bytes);
        const FileDigest::Value value = digest.value();
        // A file that holds what it held when `likely` was read from it
        // needs no decoding.
        const FileDigest::Value* known = likely.rgba.file_digest();
        if (known && *known == value) return likely;
        Picture picture = decode(bytes, name, likely);
        picture.rgba.set_file_digest(value);
        return picture;
    });
}

}  // namespace cobble
