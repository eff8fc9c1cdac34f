#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The inner loops of the two Lanczos passes, one row (or four) at a time.
// Each runs with the widest vector instructions the processor offers, chosen
// at run time, so one build serves every x86-64 machine. Callers check sizes;
// these trust them. The rows' pixels are premultiplied (premultiply_rows.h).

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
// `accumulate`, added to what out[r][i] holds. Warms `warm` meanwhile. Rows
// of straight RGBA bytes are premultiplied as they are read, exactly as
// premultiply_floats() does, so no premultiplied copy of them is needed.
void combine_rows(const float* const* rows, int taps, const float* weights, int outputs, float* const* out,
                  int count, bool accumulate, const Warm& warm = {});
void combine_rows(const std::uint8_t* const* rows, int taps, const float* weights, int outputs, float* const* out,
                  int count, bool accumulate, const Warm& warm = {});

// combine_rows() of RGBA rows of count / 4 pixels into four rows side by side
// (see interleave_rows()), ready for filter_interleaved(); rows beyond
// `outputs` are zero.
void combine_rows_side_by_side(const std::uint8_t* const* rows, int taps, const float* weights, int outputs,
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
// first[x] + k, for x < width, written interleaved to `out`. `in` holds the
// source pixels from `origin` on.
void filter_interleaved(const float* in, int origin, const int* first, const float* weights, int taps, float* out,
                        int width);

}  // namespace cobble
