/*
 * Reads a PNG from disk or memory by wrapping it in a PngInput and passing it to decode. There the
 * walk reads the chunks before the picture data, the size is checked, the colour transform is
 * chosen, and then the rows are decoded and the remaining chunks walked. For a file on disk, a
 * digest comparison with the earlier picture comes first and can make decoding unnecessary.
 */
#include "png/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "pixels/file_digest.h"
#include "pixels/memory_budget.h"
#include "pixels/size_limits.h"
#include "png/png_chunks.h"
#include "png/png_colour.h"
#include "png/png_decode.h"
#include "png/png_input.h"

namespace cobble {

namespace {

// The size rules, checked before the pixels are allocated.
void check_size(const PngWalk& walk) {
    const PngHeader& header = walk.chunks().header;
    const std::string_view name = walk.name();
    const std::string size = size_text(header.width, header.height) + " pixels";
    // Comes first because the header allows sides up to 2^31 - 1; the sums below then work on
    // limited sizes.
    if (!within_draw_limits(header.width, header.height)) {
        png_fail(name, size + " is over the limit of " + draw_limits_text());
    }
    const std::uint64_t data_bytes = walk.data_bytes_at_most();
    // The first test keeps the product from overflowing, and skips the check when the bytes left
    // are unknown, given as the largest value. For example, 1000 x 1000 in 8-bit RGBA inflates to
    // 4001000 bytes, so fewer than 3877 bytes left are refused.
    if (data_bytes < std::numeric_limits<std::uint64_t>::max() / max_inflate_ratio &&
        filtered_bytes(header) > data_bytes * max_inflate_ratio) {
        png_fail(name, "damaged (its picture data is too short for " + size + ")");
    }
    check_memory(std::size_t(header.width) * header.height * 4,
                 "a " + size_text(header.width, header.height) + " picture");
}

Picture decode(PngInput& input, std::string_view name, const Picture& likely) {
    PngWalk walk(input, name);
    check_size(walk);
    const PngColour colour = png_colour(walk.chunks());
    // The transform is passed as a pointer into `colour`, which has to outlive this call.
    Picture picture = decode_png(walk, colour.transform ? &*colour.transform : nullptr, likely);
    walk.finish();
    // The one line of a picture shown as stored for want of usable colour
    // data, once it is read.
    if (!colour.fault.empty())
        std::fprintf(stderr, "cobble-kit: %s: %s; shown as stored\n", std::string(name).c_str(), colour.fault.c_str());
    return picture;
}

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

Picture read_png_bytes(std::span<const std::uint8_t> bytes, std::string_view name) {
    const std::filesystem::path path(name);
    return memory_action(path, "read", [&] {
        PngMemoryInput input(bytes);
        return decode(input, name, Picture());
    });
}

Picture read_png(const std::filesystem::path& path, const Picture& likely) {
    const std::string name = path.string();
    return memory_action(path, "read", [&] {
        std::unique_ptr<std::FILE, FileClose> file(std::fopen(name.c_str(), "rb"));
        if (!file) png_fail(name, std::string("cannot open: ") + std::strerror(errno));
        std::error_code no_size;
        const std::uintmax_t file_size = std::filesystem::file_size(path, no_size);
        // A size of 0 stands for unknown: the input then reports no bound on the bytes left, and
        // the check against the inflate ratio is skipped.
        const std::uint64_t stated = no_size ? 0 : file_size;
        // A file that holds what it held when `likely` was read from it
        // needs no decoding: it is only read for its digest.
        const FileDigest::Value* known = likely.rgba.file_digest();
        if (known) {
            if (PngFileInput(file.get(), stated, name).digest() == *known) return likely;
            // Taking the digest read the file to its end, so decoding has to start over, with a
            // new input whose counts and digest are empty.
            std::rewind(file.get());
        }
        PngFileInput input(file.get(), stated, name);
        Picture picture = decode(input, name, likely);
        // digest() first reads whatever follows IEND, so the value covers the whole file. The next
        // read_png given this picture as `likely` compares against it.
        picture.rgba.set_file_digest(input.digest());
        return picture;
    });
}

}  // namespace cobble
