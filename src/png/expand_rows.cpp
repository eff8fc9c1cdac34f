// Scanlines expanded to RGBA. Compiled once for each instruction set Highway
// targets; the entry point at the end picks the best one the processor
// supports.
#undef HWY_TARGET_INCLUDE
// Turns unfiltered scanlines of the PNG colour types and depths into RGBA. ExpandRow has two
// shortcuts for 8-bit rows written side by side; for the others it turns the header's bit depth
// into a template argument, and expand_depth picks the loop for the colour type. expand_row
// forwards to the chosen build of ExpandRow, while expand_row16 is scalar code built once that
// keeps all 16 bits. Nothing is stored between calls, so threads may expand different rows at the
// same time.
#define HWY_TARGET_INCLUDE "png/expand_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <cstring>

#include "colour/samples16.h"
#include "png/expand_rows.h"

// foreach_target.h includes this source again for each target, with another HWY_NAMESPACE each
// time, so the copies do not clash. Code that uses vectors has to stand between this macro and
// HWY_AFTER_NAMESPACE to be built for its target.
HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Sample `index` of the row, in its own bit depth.
template <int depth>
std::uint32_t sample(const std::uint8_t* row, std::size_t index) {
    if constexpr (depth == 16) {
        return (std::uint32_t(row[index * 2]) << 8) | row[index * 2 + 1];
    } else if constexpr (depth == 8) {
        return row[index];
    } else {
        // Samples are packed from the high bits of each byte down. At depth 2, sample 5 starts at
        // bit 10, so it is in byte 1, shifted right by 8 - 2 - 2 = 4 and masked with 3.
        const std::size_t bit = index * depth;
        return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    }
}

template <int depth>
std::uint8_t to_8_bits(std::uint32_t v) {
    if constexpr (depth == 16) {
        return round_to_8_bits(v);
    } else {
        // The division leaves no remainder, as 1, 3, 15 and 255 all divide 255: at depth 2 a
        // sample of 2 gives 510 / 3 = 170, and the highest sample always gives 255.
        return std::uint8_t(v * 255 / ((1u << depth) - 1));
    }
}

template <int depth>
void expand_grey(const PngChunks& png, const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out,
                 std::size_t step, bool alpha) {
    const std::size_t channels = alpha ? 2 : 1;
    // 0x10000 is one more than the largest 16-bit sample, so without a key the comparison below
    // never matches.
    const std::uint32_t key = png.key ? (*png.key)[0] : 0x10000;
    for (std::uint32_t i = 0; i < pixels; ++i, out += step * 4) {
        const std::uint32_t v = sample<depth>(row, i * channels);
        out[0] = out[1] = out[2] = to_8_bits<depth>(v);
        // The key is compared with the sample in its own depth, before scaling, since that is how
        // tRNS states it.
        out[3] = alpha ? to_8_bits<depth>(sample<depth>(row, i * 2 + 1)) : v == key ? 0 : 255;
    }
}

template <int depth>
void expand_color(const PngChunks& png, const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out,
                  std::size_t step, bool alpha) {
    const std::size_t channels = alpha ? 4 : 3;
    for (std::uint32_t i = 0; i < pixels; ++i, out += step * 4) {
        const std::uint32_t r = sample<depth>(row, i * channels);
        const std::uint32_t g = sample<depth>(row, i * channels + 1);
        const std::uint32_t b = sample<depth>(row, i * channels + 2);
        out[0] = to_8_bits<depth>(r);
        out[1] = to_8_bits<depth>(g);
        out[2] = to_8_bits<depth>(b);
        if (alpha) {
            out[3] = to_8_bits<depth>(sample<depth>(row, i * 4 + 3));
        } else {
            // Comparing the unrounded samples keeps a 16-bit colour opaque when it merely rounds
            // to the same 8 bits as the key.
            out[3] = png.key && r == (*png.key)[0] && g == (*png.key)[1] && b == (*png.key)[2] ? 0 : 255;
        }
    }
}

template <int depth>
void expand_palette(const PngChunks& png, const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out,
                    std::size_t step) {
    for (std::uint32_t i = 0; i < pixels; ++i, out += step * 4) {
        const std::uint32_t index = sample<depth>(row, i);
        // A palette may have fewer entries than the depth can index: with 5 entries at depth 4,
        // indices 5 to 15 have no colour to copy.
        if (index < std::uint32_t(png.palette_size)) {
            std::memcpy(out, &png.palette[index * 4], 4);
        } else {
            static constexpr std::uint8_t black[4] = {0, 0, 0, 255};
            std::memcpy(out, black, 4);
        }
    }
}

// The common photo: 8-bit RGB, side by side, no key colour. Four pixels at
// a time, each 128-bit block spreading 12 bytes to 16, whatever the vector
// width: the pixels do not line up with wider vectors' blocks.
void expand_rgb8(const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out) {
    // Shared by the vector loop and the scalar tail. Six pixels are 18 bytes: the loop runs at i =
    // 0, as 16 <= 18, stops at i = 4, as 28 > 18, and the tail writes the last two. Five pixels,
    // 15 bytes, all go to the tail.
    std::size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::FixedTag<std::uint8_t, 16> d;
    // An index of 0x80 makes TableLookupBytesOr0 write 0, which leaves the alpha byte free for the
    // Or with 255 below.
    alignas(16) static constexpr std::uint8_t spread[16] = {0, 1, 2, 0x80, 3, 4,  5,  0x80,
                                                            6, 7, 8, 0x80, 9, 10, 11, 0x80};
    alignas(16) static constexpr std::uint8_t alpha[16] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    const auto to_rgba = hn::Load(d, spread);
    const auto opaque = hn::Load(d, alpha);
    // A load takes 16 bytes for the 12 of four pixels, so the last four
    // bytes of the row are left to the scalar tail.
    for (; (i + 4) * 3 + 4 <= std::size_t(pixels) * 3; i += 4) {
        const auto rgb = hn::LoadU(d, row + i * 3);
        hn::StoreU(hn::Or(hn::TableLookupBytesOr0(rgb, to_rgba), opaque), d, out + i * 4);
    }
#endif
    for (; i < pixels; ++i) {
        std::memcpy(out + i * 4, row + i * 3, 3);
        out[i * 4 + 3] = 255;
    }
}

// The depths a colour type cannot have are compiled out, and their plain returns leave `out`
// unwritten. read_header refuses such pictures, so a header from there does not reach them.
template <int depth>
void expand_depth(const PngChunks& png, const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out,
                  std::size_t step) {
    switch (png.header.color) {
        case PngColor::grey: return expand_grey<depth>(png, row, pixels, out, step, false);
        case PngColor::grey_alpha:
            if constexpr (depth >= 8) return expand_grey<depth>(png, row, pixels, out, step, true);
            return;
        case PngColor::palette:
            if constexpr (depth <= 8) return expand_palette<depth>(png, row, pixels, out, step);
            return;
        case PngColor::rgb:
        case PngColor::rgb_alpha:
            if constexpr (depth >= 8) {
                return expand_color<depth>(png, row, pixels, out, step, png.header.color == PngColor::rgb_alpha);
            }
            return;
    }
}

void ExpandRow(const PngChunks& png, const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out,
               std::size_t step) {
    const PngHeader& header = png.header;
    // With a key the alpha depends on each pixel, so those rows take the general loops. An 8-bit
    // RGBA row already has the layout of the output and is copied whole.
    if (step == 1 && header.bit_depth == 8 && !png.key) {
        if (header.color == PngColor::rgb) return expand_rgb8(row, pixels, out);
        if (header.color == PngColor::rgb_alpha) {
            std::memcpy(out, row, std::size_t(pixels) * 4);
            return;
        }
    }
    switch (header.bit_depth) {
        case 1: return expand_depth<1>(png, row, pixels, out, step);
        case 2: return expand_depth<2>(png, row, pixels, out, step);
        case 4: return expand_depth<4>(png, row, pixels, out, step);
        case 8: return expand_depth<8>(png, row, pixels, out, step);
        // Stands for 16, the one other depth that bit_depth_allowed lets through.
        default: return expand_depth<16>(png, row, pixels, out, step);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

// Makes the table of the ExpandRow builds that HWY_DYNAMIC_DISPATCH chooses from. It belongs under
// HWY_ONCE, as the table may be defined in one pass alone.
HWY_EXPORT(ExpandRow);

void expand_row(const PngChunks& png, const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out,
                std::size_t step) {
    HWY_DYNAMIC_DISPATCH(ExpandRow)(png, row, pixels, out, step);
}

void expand_row16(const PngChunks& png, const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out) {
    const PngColor color = png.header.color;
    const bool grey = color == PngColor::grey || color == PngColor::grey_alpha;
    const bool alpha = color == PngColor::grey_alpha || color == PngColor::rgb_alpha;
    // Relied on as the size of a whole pixel, since `row` advances by it.
    const std::size_t bytes = png.header.filter_bytes();
    for (std::uint32_t i = 0; i < pixels; ++i, row += bytes, out += 8) {
        const std::size_t colour_bytes = grey ? 2 : 6;
        // Grey reads the same two bytes three times. Copying bytes, not numbers, keeps the samples
        // big-endian on any processor.
        for (std::size_t c = 0; c < 6; c += 2) std::memcpy(out + c, row + (grey ? 0 : c), 2);
        if (alpha) {
            std::memcpy(out + 6, row + colour_bytes, 2);
            continue;
        }
        // Starts true if there is a key and is cleared by the first sample that differs; grey
        // compares one sample, RGB three.
        bool keyed = png.key.has_value();
        for (std::size_t c = 0; keyed && c < colour_bytes / 2; ++c) {
            keyed = ((row[2 * c] << 8) | row[2 * c + 1]) == (*png.key)[c];
        }
        out[6] = out[7] = keyed ? 0 : 0xFF;
    }
}

}  // namespace cobble
#endif
