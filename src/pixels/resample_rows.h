#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The inner loops of the vertical Lanczos pass, one row (or four) at a time
// (the horizontal one is in side_by_side_rows.h), in the fixed point of
// fixed_point.h. Each runs with the widest vector instructions the processor
// offers, chosen at run time, so one build serves every x86-64 machine.
// Callers check sizes; these trust them.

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
// k < taps of row r's weight k times value i of rows[k], for i < count (a
// multiple of 4: whole pixels). The weights come as pairs (weight_pairs() in
// fixed_point.h): row r's pair p at pairs[r * tap_pairs(taps) + p]. Warms
// `warm` meanwhile.
// Rows of straight RGBA bytes are premultiplied as they are read
// (source_values-inl.h), so no premultiplied copy of them is needed.
void combine_rows(const std::uint8_t* const* rows, int taps, const std::uint32_t* pairs, int outputs,
                  std::int32_t* const* out, int count, const Warm& warm = {});
// Rows of whole values split in halves between the passes: the low halves
// at rows[k], the high ones `plane` values after.
void combine_rows(const std::int16_t* const* rows, std::size_t plane, int taps, const std::uint32_t* pairs, int outputs,
                  std::int32_t* const* out, int count, const Warm& warm = {});

// combine_rows() of RGBA rows of count / 4 pixels, rounded to whole values and
// split, into four rows side by side (side_by_side.h), ready for
// filter_interleaved(): the low halves at `side`, the high ones `plane`
// values after; rows beyond `outputs` are zero. Returns whether any high half
// is other than zero, for filter_interleaved().
bool combine_rows_side_by_side(const std::uint8_t* const* rows, int taps, const std::uint32_t* pairs, int outputs,
                               std::int16_t* side, std::size_t plane, int count, const Warm& warm = {});

// The same from `outputs` rows of sums made elsewhere (row_pairs.h): value i
// of row r at sums[r][i], for i < count (a multiple of 4).
bool sums_side_by_side(const std::int32_t* const* sums, int outputs, std::int16_t* side, std::size_t plane, int count);

}  // namespace cobble
