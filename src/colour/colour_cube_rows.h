#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cobble {

// The kernels of a ColourCube over its table: kCubeSide points an axis, R
// slowest and B fastest, each point three words R, G and B of 21-bit
// outputs c, each the value c / 2^19 - 1, so that outputs beyond 0 .. 1 are
// kept until the end; a corner of a cell is one load. Each pixel's colour, as a 16-bit sample per channel,
// finds its cell and is interpolated between four of the cell's corners (tetrahedral), in integer arithmetic that gives
// the same bits in vector lanes and in the tail, on every instruction set; the widest the processor offers is chosen at
// run time. Each interpolated output is then clipped to 0 .. 1 and encoded to 8 bits through CubeTable::encode.
inline constexpr int kCubeSide = 33;
// The bits of a fraction of a cell: a weight of the interpolation.
inline constexpr int kFractionBits = 11;
// The bits of a clipped output, 0 .. 1 as 0 .. 2^22, that the encoding reads.
inline constexpr int kClippedBits = 22;

// The table, where each 8-bit value falls on each axis, and the encoding of
// the outputs.
struct CubeTable {
    // Three words a point, and one more, so that a 16-byte load of the last
    // point stays within the table.
    std::vector<std::uint32_t> points;
    // Where each 16-bit sample lies on an axis, in 2^-11 of a cell: 65536
    // words, 0 .. 32 * 2^11. Empty when the points are evenly spaced, and
    // 16-bit samples v lie at v * 32 / 65535, computed.
    std::vector<std::uint32_t> places;
    // An 8-bit sample v is the 16-bit sample v * 257, whose cell and fraction
    // depend on v alone, so they are looked up rather than computed for 8-bit
    // pixels. For R, G and B in turn, 256 words a channel: the index of the
    // cell's origin along that axis (the cell times the axis's step between
    // points) << 16 | the fraction, from 0 to 2^kFractionBits.
    std::array<std::uint32_t, 3 * 256> bytes;
    // A clipped output x, 0 .. 2^22, falls in a bin of its channel by the
    // bits of x as a float (exact), max(x, 1): its exponent and the top
    // `octave_bits` bits of its mantissa, 2^octave_bits bins from each power
    // of 2 to the next, as narrow near 0, where encoding curves are steep, as
    // they are relatively near 1. Each bin's word is the threshold t << 8 |
    // the 8-bit value b, and x encodes to b + (x >= t): a bin holds at most
    // one step of the encoded value. cube_encode_bins(octave_bits) words a
    // channel, for R, G and B in turn; the size tells octave_bits
    // (cube_octave_bits).
    std::vector<std::uint32_t> encode;
};

// Fills `table.bytes`, with the very cells and fractions that 16-bit samples
// v * 257 find.
void place_cube_bytes(CubeTable& table);

// The bin of the clipped output `x` (CubeTable::encode), as the kernels find
// it, and the number of bins of a channel.
std::uint32_t cube_encode_bin(std::uint32_t x, int octave_bits);
inline std::size_t cube_encode_bins(int octave_bits) { return (std::size_t(kClippedBits) << octave_bits) + 1; }
inline int cube_octave_bits(const CubeTable& table) {
    return std::countr_zero((table.encode.size() / 3 - 1) / kClippedBits);
}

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
