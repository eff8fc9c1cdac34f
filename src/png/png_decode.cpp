#include "png/png_decode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "png/colour_rows.h"
#include "png/inflate_ahead.h"
#include "png/png_inflate.h"
#include "png/shared_rows.h"
#include "png/unfilter_rows.h"

namespace cobble {

namespace {

// The pixels one pass covers: every `step_x`-th column from `x`, every
// `step_y`-th row from `y`.
struct Pass {
    std::uint32_t x, y, step_x, step_y;

    std::uint32_t width(const PngHeader& h) const { return h.width > x ? (h.width - x + step_x - 1) / step_x : 0; }
    std::uint32_t height(const PngHeader& h) const { return h.height > y ? (h.height - y + step_y - 1) / step_y : 0; }
};

constexpr Pass whole_picture{0, 0, 1, 1};
constexpr std::array<Pass, 7> adam7{
    {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};

std::span<const Pass> passes(const PngHeader& header) {
    return header.interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(&whole_picture, 1);
}

// The inflated scanlines, taken one at a time: each stays readable, with
// unfilter_padding bytes after it, until the next is taken.
class Scanlines {
public:
    explicit Scanlines(PngWalk& walk) : inflate_(walk), left_(filtered_bytes(walk.chunks().header)) {}

    // The next scanline of `bytes` bytes, its filter byte first.
    const std::uint8_t* next(std::size_t bytes) {
        if (end_ - at_ < bytes) refill(bytes);
        const std::uint8_t* line = buffer_.data() + at_;
        at_ += bytes;
        return line;
    }

    void finish() { inflate_.finish(); }

private:
    // Inflates a piece of some size at a time, at least the `bytes` asked for.
    void refill(std::size_t bytes) {
        constexpr std::size_t piece = std::size_t{1} << 18;
        const std::size_t kept = end_ - at_;
        const std::size_t wanted = std::min<std::uint64_t>(std::max(piece, bytes) - kept, left_);
        if (buffer_.size() < kept + wanted + unfilter_padding) {
            std::vector<std::uint8_t> bigger(kept + wanted + unfilter_padding);
            if (kept != 0) std::memcpy(bigger.data(), buffer_.data() + at_, kept);
            buffer_ = std::move(bigger);
        } else if (kept != 0) {
            std::memmove(buffer_.data(), buffer_.data() + at_, kept);
        }
        inflate_.read({buffer_.data() + kept, wanted});
        left_ -= wanted;
        at_ = 0;
        end_ = kept + wanted;
    }

    PngInflate inflate_;
    std::uint64_t left_;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

// Unfilters the scanlines of one pass in turn; each comes out unfiltered,
// with the one above it kept for the filters that look up.
class Unfilter {
public:
    Unfilter(const PngHeader& header, std::uint32_t width, std::string_view name)
        : bytes_(header.row_bytes(width)),
          pixel_bytes_(header.filter_bytes()),
          name_(name),
          previous_(bytes_ + unfilter_padding),
          current_(bytes_ + unfilter_padding) {}

    std::size_t filtered_bytes() const { return bytes_ + 1; }

    // The unfiltered scanline of the filtered `line`.
    const std::uint8_t* row(const std::uint8_t* line) {
        if (line[0] > 4) png_fail(name_, "damaged (invalid filter type)");
        unfilter_row(PngFilter(line[0]), line + 1, previous_.data(), current_.data(), bytes_, pixel_bytes_);
        std::swap(previous_, current_);
        return previous_.data();
    }

private:
    std::size_t bytes_;
    int pixel_bytes_;
    std::string_view name_;
    std::vector<std::uint8_t> previous_;
    std::vector<std::uint8_t> current_;
};

// Pictures whose scanlines take more than this are inflated on a thread of
// their own: below it, starting the thread costs more than it gains.
constexpr std::uint64_t inflate_ahead_bytes = std::uint64_t{4} << 20;

template <typename Lines>
Picture decode_rows(const PngChunks& png, Lines& lines, Unfilter& unfilter, ColourRows& colour, const Picture& likely) {
    const PngHeader& header = png.header;
    SharedRows rows(int(header.width), int(header.height), likely);
    for (int y = 0; y < int(header.height); ++y) {
        colour.expand(unfilter.row(lines.next(unfilter.filtered_bytes())), header.width, rows.row(y), 1);
        rows.done(y);
    }
    lines.finish();
    return std::move(rows).picture();
}

Picture decode_rows(PngWalk& walk, const ColourTransform* transform, const Picture& likely) {
    const PngChunks& png = walk.chunks();
    Unfilter unfilter(png.header, png.header.width, walk.name());
    ColourRows colour(png, transform);
    if (filtered_bytes(png.header) >= inflate_ahead_bytes) {
        InflateAhead lines(walk, unfilter.filtered_bytes());
        return decode_rows(png, lines, unfilter, colour, likely);
    }
    Scanlines lines(walk);
    return decode_rows(png, lines, unfilter, colour, likely);
}

// Interlaced pictures arrive in seven passes over the whole picture, so they
// are decoded whole and compared at the end.
Picture decode_interlaced(PngWalk& walk, const ColourTransform* transform, const Picture& likely) {
    const PngChunks& png = walk.chunks();
    const PngHeader& header = png.header;
    Scanlines lines(walk);
    ColourRows colour(png, transform);
    PictureWriter picture(int(header.width), int(header.height));
    for (const Pass& pass : adam7) {
        const std::uint32_t width = pass.width(header);
        const std::uint32_t height = pass.height(header);
        if (width == 0 || height == 0) continue;
        Unfilter unfilter(header, width, walk.name());
        for (std::uint32_t j = 0; j < height; ++j) {
            const std::uint8_t* row = unfilter.row(lines.next(unfilter.filtered_bytes()));
            colour.expand(row, width, picture.pixel(int(pass.x), int(pass.y + j * pass.step_y)), pass.step_x);
        }
    }
    lines.finish();
    Picture decoded = std::move(picture);
    return decoded == likely ? likely : decoded;
}

}  // namespace

std::uint64_t filtered_bytes(const PngHeader& header) {
    std::uint64_t bytes = 0;
    for (const Pass& pass : passes(header)) {
        const std::uint32_t width = pass.width(header);
        if (width != 0) bytes += std::uint64_t(pass.height(header)) * (header.row_bytes(width) + 1);
    }
    return bytes;
}

Picture decode_png(PngWalk& walk, const ColourTransform* transform, const Picture& likely) {
    return walk.chunks().header.interlaced ? decode_interlaced(walk, transform, likely)
                                           : decode_rows(walk, transform, likely);
}

}  // namespace cobble
