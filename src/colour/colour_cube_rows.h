#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cobble {

// The kernels of a ColourCube over its table: kCubeSide points an axis, R
// slowest and B fastest, each point one 64-bit word R | G << 16 | B << 32 of
// 16-bit outputs c, each the value c / 32768 - 0.5, so that outputs a little
// beyond 0 .. 1 are kept until the end; a corner of a cell is one gather.
// Each pixel's colour, as a 16-bit sample per channel, finds its cell and is
// interpolated between four of the cell's corners (tetrahedral), in integer
// arithmetic that gives the same bits in vector lanes and in the tail, on
// every instruction set; the widest the processor offers is chosen at run
// time. Outputs round to the nearest 8-bit value, within 0 .. 255.
inline constexpr int kCubeSide = 33;

// The table, and where each 8-bit value falls on each axis: an 8-bit sample
// v is the 16-bit sample v * 257, whose cell and fraction depend on v alone,
// so they are looked up rather than computed for 8-bit pixels.
struct CubeTable {
    std::vector<std::uint64_t> points;
    // For R, G and B in turn, 256 words a channel: the index of the cell's
    // origin along that axis (the cell times the axis's step between points)
    // << 16 | the fraction, from 0 to 2^15.
    std::array<std::uint32_t, 3 * 256> bytes;
};

// Fills `table.bytes`, with the very cells and fractions that 16-bit samples
// v * 257 find.
void place_cube_bytes(CubeTable& table);

// `pixels` pixels of straight 8-bit RGBA; alpha stays. `out` may be `in`.
void cube_rgba8_rows(const CubeTable& table, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

// `count` words 0xAARRGGBB in native byte order; AA stays. `out` may be `in`.
void cube_argb_words(const CubeTable& table, const std::uint32_t* in, std::uint32_t* out, std::size_t count);

// `pixels` pixels of 16-bit samples, big-endian as a PNG scanline holds them,
// `channels` (3, RGB, or 4, RGBA) a pixel, into straight 8-bit RGBA: alpha
// rounds as the PNG reader rounds a 16-bit sample, (v * 255 + 32767) / 65535,
// and is 255 without it.
void cube_rgb16_rows(const CubeTable& table, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                     std::size_t pixels);

}  // namespace cobble
