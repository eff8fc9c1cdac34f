#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/look.h"

namespace cobble {

// The vertical Lanczos pass of a strong shrink, summed down from source rows
// taken two at a time, in the fixed point of fixed_point.h, with the widest
// vector instructions the processor offers, chosen at run time. A pair of
// rows is made once from the source bytes, and every target row whose window
// covers it adds its share into a row of partial sums, so that each source
// pixel is premultiplied (and looked) once however many target rows read it.
// Callers check sizes; these trust them.

// The values of `pairs` pairs of rows of straight RGBA bytes, rows[2p] and
// rows[2p + 1], through `look` (look.h), premultiplied as they are read
// (source_values-inl.h), as pair rows, pair row p at out + p * stride: value
// i of the first row at [2i], value i of the second at [2i + 1], for the
// `pixels` pixels of each. That is the order a multiply-add of pairs takes
// them in beside a weight_pair(). With `ahead`, the bytes that far beyond
// those it reads of each row are asked of memory meanwhile, for the next
// call: a pass that reads many rows a little at a time has more of them
// under way than the processor's own prefetching follows.
void pair_rows(const Look& look, const std::uint8_t* const* rows, int pairs, std::int16_t* out, std::size_t stride,
               int pixels, std::size_t ahead = 0);

// For i < count (a multiple of 4: whole pixels): sums[i] plus the sum over
// p < pairs of the weights pairs[p] (weight_pair()) times values 2i and
// 2i + 1 of pair row p, which starts `stride` values after pair row p - 1 at
// `rows`; with `fresh`, from zero instead of sums[i]. The sums wrap as 32-bit
// integers do, so a sum made in several calls over runs of pairs is exactly
// the sum of one call over them all.
void add_row_pairs(const std::int16_t* rows, std::size_t stride, int pairs, const std::uint32_t* weights,
                   std::int32_t* sums, int count, bool fresh);

}  // namespace cobble
