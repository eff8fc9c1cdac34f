#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/side_by_side_rows.h"

namespace cobble {

// The inner loops of the vertical Lanczos pass, one row (or four) at a time
// (the horizontal one is in side_by_side_rows.h).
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
// k < taps of weights[r * taps + k] * rows[k][i], for i < count (a multiple
// of 4: whole pixels). Warms `warm` meanwhile. Rows of straight RGBA bytes
// are premultiplied as they are read, exactly as premultiply_floats() does,
// so no premultiplied copy of them is needed.
void combine_rows(const float* const* rows, int taps, const float* weights, int outputs, float* const* out, int count,
                  const Warm& warm = {});
void combine_rows(const std::uint8_t* const* rows, int taps, const float* weights, int outputs, float* const* out,
                  int count, const Warm& warm = {});

// combine_rows() of RGBA rows of count / 4 pixels into four rows side by side
// (see interleave_rows()), ready for filter_interleaved(); rows beyond
// `outputs` are zero.
void combine_rows_side_by_side(const std::uint8_t* const* rows, int taps, const float* weights, int outputs,
                               float* side, int count, const Warm& warm = {});

}  // namespace cobble
