#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The kernels of a ColourCube over its table: kCubeSide points an axis, R
// slowest and B fastest, each point two words (R | G << 16, then B) of
// 16-bit outputs c, each the value c / 32768 - 0.5, so that outputs a little
// beyond 0 .. 1 are kept until the end. Each pixel's colour, as a 16-bit
// sample per channel, finds its cell and is interpolated between four of the
// cell's corners (tetrahedral), in integer arithmetic that gives the same
// bits in vector lanes and in the tail, on every instruction set; the widest
// the processor offers is chosen at run time. Outputs round to the nearest
// 8-bit value, within 0 .. 255.
inline constexpr int kCubeSide = 33;

// `pixels` pixels of straight 8-bit RGBA; alpha stays. `out` may be `in`.
void cube_rgba8_rows(const std::uint32_t* table, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

// `count` words 0xAARRGGBB in native byte order; AA stays. `out` may be `in`.
void cube_argb_words(const std::uint32_t* table, const std::uint32_t* in, std::uint32_t* out, std::size_t count);

// `pixels` pixels of 16-bit samples, big-endian as a PNG scanline holds them,
// `channels` (3, RGB, or 4, RGBA) a pixel, into straight 8-bit RGBA: alpha
// rounds as the PNG reader rounds a 16-bit sample, (v * 255 + 32767) / 65535,
// and is 255 without it.
void cube_rgb16_rows(const std::uint32_t* table, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                     std::size_t pixels);

}  // namespace cobble
