#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/picture.h"

namespace cobble {

// The inner loops of resampling, turning and premultiplying, one row at a
// time. Each runs with the widest vector instructions the processor offers,
// chosen at run time, so one build serves every x86-64 machine. Callers check
// sizes; these trust them.

// Straight RGBA bytes to premultiplied floats (R*A, G*A, B*A, A).
void premultiply_floats(const std::uint8_t* rgba, float* out, int pixels);

// The same as 16-bit words, exactly (255 * 255 fits), at half the memory.
void premultiply_words(const std::uint8_t* rgba, std::uint16_t* out, int pixels);

// Up to `max_group` target rows from the same source rows at once, so that
// each source row is read once for all of them.
inline constexpr int max_group = 4;

// Memory that a kernel asks the cache for while it works, so that the next
// kernel to read it does not wait on main memory.
struct Warm {
    const std::uint8_t* from = nullptr;
    std::size_t bytes = 0;
};

// For each of `outputs` rows r (1 to max_group): out[r][i] = the sum over
// k < taps of weights[r * taps + k] * rows[k][i], for i < count; with
// `accumulate`, added to what out[r][i] holds. Warms `warm` meanwhile.
void combine_rows(const float* const* rows, int taps, const float* weights, int outputs, float* const* out,
                  int count, bool accumulate, const Warm& warm = {});
void combine_rows(const std::uint16_t* const* rows, int taps, const float* weights, int outputs, float* const* out,
                  int count, bool accumulate, const Warm& warm = {});

// combine_rows() of rows of count / 4 pixels into four rows side by side (see
// interleave_rows()), ready for filter_interleaved(); rows beyond `outputs`
// are zero.
void combine_rows_side_by_side(const std::uint16_t* const* rows, int taps, const float* weights, int outputs,
                               float* side, int count, const Warm& warm = {});

// Four rows of premultiplied floats side by side, pixel by pixel, so that one
// wide vector holds the same pixel of every row and the horizontal filter
// needs no sums across lanes: pixel x, channel c of row r is at (x * 4 + r) *
// 4 + c. interleave_rows() lays out `pixels` pixels of rows[0..3] so;
// deinterleave_rows() does the reverse.
void interleave_rows(const float* const* rows, float* out, int pixels);
void deinterleave_rows(const float* in, float* const* rows, int pixels);

// The horizontal filter over four interleaved rows: target pixel x of each row
// is the sum over k < taps of weights[x * taps + k] times source pixel
// first[x] + k, for x < width, written interleaved to `out`.
void filter_interleaved(const float* in, const int* first, const float* weights, int taps, float* out, int width);

// Premultiplied floats back to straight RGBA bytes: alpha rounded, colour
// divided by alpha and rounded, each clamped to 0..255; a pixel whose alpha
// rounds to 0 becomes (0, 0, 0, 0).
void unpremultiply_row(const float* in, std::uint8_t* rgba, int pixels);

// Straight RGBA bytes to premultiplied 0xAARRGGBB words: c * a / 255 rounded.
void premultiply_argb_row(const std::uint8_t* rgba, std::uint32_t* out, int pixels);

// unpremultiply_row() then premultiply_argb_row(), in one pass: the rounding to
// straight bytes in between is kept, so the words are exactly those.
void unpremultiply_argb_row(const float* in, std::uint32_t* out, int pixels);

// unpremultiply_row() and unpremultiply_argb_row() of the first `count` (1 to
// 4) of four interleaved rows, into out[0 .. count - 1].
void unpremultiply_interleaved(const float* in, int count, std::uint8_t* const* rgba, int pixels);
void unpremultiply_argb_interleaved(const float* in, int count, std::uint32_t* const* out, int pixels);

// Where the output pixels of a turned row take their colour: pixel k of the
// row sits at offset (u0 + k, v) from the output's centre; turned back it
// lands at (cx + (u cos - v sin), cy + (u sin + v cos)) in the source, which
// is rounded down to the pixel whose square holds it.
struct BackTurn {
    double cx, cy;
    double cos, sin;
};

// Copies, for `count` output pixels, the 4-byte source pixel found by `turn`,
// or four zero bytes where the point falls outside `held`: the source pixels
// that `rows` holds, `held.width` pixels a row from row `held.top` on.
void turn_row(const std::uint8_t* rows, const Rect& held, const BackTurn& turn, double u0, double v, std::uint8_t* out,
              int count);

}  // namespace cobble
