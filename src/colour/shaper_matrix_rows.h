#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The tables of a matrix-shaper transform (shaper_matrix.h) as its kernels
// read them.
struct ShaperTables {
    // For 8-bit samples: for each input channel c and sample v, the row
    // products + 4 * (256 * c + v), the matrix's column c times v's linear
    // light, its R, G and B in linear units (kLinearOne for the white) and a
    // 0, so that a pixel's linear sRGB is the exact integer sum of its three
    // rows. Each product is held to +-kProductLimit, wide gamuts' values
    // outside 0 .. 1 included.
    const std::int32_t* products = nullptr;
    // For 16-bit samples: three input curves one after another, 65536
    // entries each, a sample's linear light; and the matrix from the linear
    // input to linear sRGB, column by column, each column R, G, B and a 0.
    const float* curves = nullptr;
    const float* columns = nullptr;
    // sRGB's 8-bit value of each entry of the output table (kEncodeEntries).
    const std::uint8_t* encode = nullptr;
};

// Linear light in fixed point: 1 is kLinearOne.
inline constexpr int kLinearBits = 16;
inline constexpr std::int32_t kLinearOne = std::int32_t{1} << kLinearBits;
// Three products of this size sum without overflow.
inline constexpr std::int32_t kProductLimit = std::int32_t{1} << 29;

// The output table resolves linear light in two steps: each linear unit up
// to kFineEntries (1/16 of the white), where sRGB's curve is steepest (a
// unit is 1/20 of an 8-bit step at black), then 2^kCoarseShift units an
// entry (at most 1/7 of an 8-bit step) up to the white: linear light x
// takes entry min(x, (x >> kCoarseShift) + kCoarseStart).
inline constexpr std::int32_t kFineEntries = 4096;
inline constexpr int kCoarseShift = 4;
inline constexpr std::int32_t kCoarseStart = kFineEntries - (kFineEntries >> kCoarseShift);
inline constexpr std::int32_t kEncodeEntries = kCoarseStart + (kLinearOne >> kCoarseShift);

// Each pixel's linear sRGB (for 8-bit samples the sum of its channels'
// rows; for 16-bit ones its channels through their curves, then the matrix,
// each output the sum of its three products, in the order R, G, B, in single
// precision, rounded to linear units), clipped to 0 .. kLinearOne - 1 and
// looked up in the output table. The kernels run for every instruction set
// Highway targets, the widest the processor offers chosen at run time;
// integer sums are exact and float products and sums exact IEEE-754
// operations, never fused, so every target gives the same bits.

// `pixels` pixels of straight 8-bit RGBA; alpha stays. `out` may be `in`.
void shaper_rgba8_rows(const ShaperTables& tables, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

// `pixels` pixels of 16-bit samples, big-endian as a PNG scanline holds them,
// `channels` (3, RGB, or 4, RGBA) a pixel, into straight 8-bit RGBA: alpha
// rounds as (v * 255 + 32767) / 65535, and is 255 without it.
void shaper_rgb16_rows(const ShaperTables& tables, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                       std::size_t pixels);

}  // namespace cobble
