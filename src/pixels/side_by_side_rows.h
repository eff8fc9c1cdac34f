#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The side-by-side layout of four rows (side_by_side.h) and the horizontal
// Lanczos filter over it, in the fixed point of fixed_point.h, with the widest
// vector instructions the processor offers, chosen at run time. Callers check
// sizes; these trust them.

// `pixels` pixels of four rows of straight RGBA bytes as values side by side,
// premultiplied as they are read (source_values-inl.h).
void interleave_rows(const std::uint8_t* const* rows, std::int16_t* out, int pixels);

// Sums of four rows side by side rounded to whole values, split in halves and
// dealt out to their rows: the low halves at rows[r], the high ones `plane`
// values after, for `pixels` pixels.
void deinterleave_rows(const std::int32_t* in, std::int16_t* const* rows, std::size_t plane, int pixels);

// The horizontal filter over four interleaved rows: the sums of target pixel
// x of each row are the sum over k < taps of its weight k times source pixel
// first[x] + k, for x < width, written interleaved to `out`; the weights come
// in pairs (weight_pairs() in fixed_point.h), target pixel x's pair p at
// pairs[x * tap_pairs(taps) + p]. `in`
// holds the source pixels from `origin` on: values, or whole values split in
// halves with the high ones `plane` values after the low.
void filter_interleaved(const std::int16_t* in, int origin, const int* first, const std::uint32_t* pairs, int taps,
                        std::int32_t* out, int width);
// Without `high_halves`, the high halves of the source pixels the filter reads
// are all zero, and it sums the low ones alone.
void filter_interleaved(const std::int16_t* in, std::size_t plane, bool high_halves, int origin, const int* first,
                        const std::uint32_t* pairs, int taps, std::int32_t* out, int width);

}  // namespace cobble
