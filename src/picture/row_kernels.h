#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The inner loops of resampling, turning and premultiplying, one row at a
// time. Each runs with the widest vector instructions the processor offers,
// chosen at run time, so one build serves every x86-64 machine. Callers check
// sizes; these trust them.

// Straight RGBA bytes to premultiplied floats (R*A, G*A, B*A, A).
void premultiply_floats(const std::uint8_t* rgba, float* out, int pixels);

// out[i] = sum over k < taps of weights[k] * rows[k][i], for i < count.
void combine_rows(const float* const* rows, const float* weights, int taps, float* out, int count);

// One row through a horizontal filter: target pixel x is the sum over
// k < taps of weights[(x * taps + k) * 4 + c] * in[(first[x] + k) * 4 + c]
// for each channel c. `taps` is a multiple of 4, weights repeat each tap's
// weight four times, and `in` may be read up to `taps` pixels past first[x].
void filter_row(const float* in, const int* first, const float* weights, int taps, float* out, int width);

// Premultiplied floats back to straight RGBA bytes: alpha rounded, colour
// divided by alpha and rounded, each clamped to 0..255; a pixel whose alpha
// rounds to 0 becomes (0, 0, 0, 0).
void unpremultiply_row(const float* in, std::uint8_t* rgba, int pixels);

// Straight RGBA bytes to premultiplied 0xAARRGGBB words: c * a / 255 rounded.
void premultiply_argb_row(const std::uint8_t* rgba, std::uint32_t* out, int pixels);

// Where the output pixels of a turned row take their colour: pixel k of the
// row sits at offset (u0 + k, v) from the output's centre; turned back it
// lands at (cx + (u cos - v sin), cy + (u sin + v cos)) in the source, which
// is rounded down to the pixel whose square holds it.
struct BackTurn {
    double cx, cy;
    double cos, sin;
};

// Copies, for `count` output pixels, the 4-byte source pixel found by `turn`
// from a `width` x `height` source (`width` pixels per row), or four zero bytes
// where the point falls outside it.
void turn_row(const std::uint8_t* source, int width, int height, const BackTurn& turn, double u0, double v,
              std::uint8_t* out, int count);

}  // namespace cobble
