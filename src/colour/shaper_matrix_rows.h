#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The tables of a matrix-shaper transform (shaper_matrix.h) as its kernels
// read them.
struct ShaperTables {
    // Three input curves one after another, `curve_size` entries each (256
    // for 8-bit samples, 65536 for 16-bit ones): a sample's linear light.
    const float* curves = nullptr;
    std::size_t curve_size = 0;
    // Linear sRGB from the linear input, row by row.
    const float* matrix = nullptr;
    // sRGB's 8-bit value of the linear light i / kEncodeSteps, for i from 0
    // to kEncodeSteps.
    const std::uint32_t* encode = nullptr;
};

// The steps of linear light the output table resolves: near black, where
// sRGB's curve is steepest, 1/5 of an 8-bit step apart.
inline constexpr int kEncodeSteps = 16384;

// Each pixel's channels through its curve, then the matrix (each output the
// sum of its three products, in that order, in single precision), clipped to
// 0 .. 1 and looked up at the nearest entry of the output table. The kernels
// run for every instruction set Highway targets, the widest the processor
// offers chosen at run time; float products and sums are exact IEEE-754
// operations, never fused, so every target gives the same bits.

// `pixels` pixels of straight 8-bit RGBA; alpha stays. `out` may be `in`.
void shaper_rgba8_rows(const ShaperTables& tables, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

// `pixels` pixels of 16-bit samples, big-endian as a PNG scanline holds them,
// `channels` (3, RGB, or 4, RGBA) a pixel, into straight 8-bit RGBA: alpha
// rounds as (v * 255 + 32767) / 65535, and is 255 without it.
void shaper_rgb16_rows(const ShaperTables& tables, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                       std::size_t pixels);

}  // namespace cobble
