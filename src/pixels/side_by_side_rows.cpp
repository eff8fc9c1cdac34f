// The side-by-side layout of four rows, and the horizontal Lanczos filter
// over it. Compiled once for each instruction set Highway targets; the entry
// points at the end pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this path again for each target, so it must name this very file and be
// set before that include.
#define HWY_TARGET_INCLUDE "pixels/side_by_side_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <cstring>

#include "pixels/fixed_point-inl.h"
#include "pixels/side_by_side.h"
#include "pixels/side_by_side_rows.h"
#include "pixels/source_values-inl.h"

// Code from here to HWY_AFTER_NAMESPACE is compiled with the current target's instructions
// enabled; standard headers stay above it so that their inline functions are not built for a
// processor that may be absent.
HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One value at a time: the whole work on a target without vectors, and the
// tails of rows on the others. Integer sums are exact, so vector lanes give
// the very same sums.

void interleave_pixels(const std::uint8_t* const* rows, std::int16_t* out, int from, int pixels) {
    // `from` counts pixels but i counts values, hence the factor 4 at both ends.
    for (int i = from * 4; i < pixels * 4; ++i) {
        for (int r = 0; r < 4; ++r) {
            out[side_by_side_index(i, r)] = source_value(rows[r], i);
        }
    }
}

// Sum j of target pixel x: `planes` halves, the high ones `plane` after.
template <int kPlanes>
std::int32_t filtered_sum(const std::int16_t* in, std::size_t plane, int origin, const int* first,
                          const std::uint32_t* pairs, int taps, int x, int j) {
    // One source pixel column takes 16 values, four rows of four channels. With first[x] = 10,
    // origin = 8 and j = 5 this starts at value 37: channel 1 of row 1 in source pixel 10.
    // first[x] must not be below origin.
    const std::int16_t* src = in + std::size_t(first[x] - origin) * 16 + std::size_t(j);
    const std::uint32_t* w = pairs + std::size_t(x) * std::size_t(tap_pairs(taps));
    // Unsigned, so that a sum passing 32 bits wraps as the vector lanes do; signed overflow would
    // be undefined.
    std::uint32_t low = 0, high = 0;
    for (int k = 0; k < taps; ++k) {
        // Each word holds two taps' weights: with 5 taps, k = 4 takes the first half of word 2,
        // and the second half is never read.
        const auto weight = pair_weight(w[k / 2], k % 2);
        low += std::uint32_t(weight * src[k * 16]);
        if constexpr (kPlanes == 2) {
            high += std::uint32_t(weight * src[plane + std::size_t(k) * 16]);
        }
    }
    return kPlanes == 2 ? joined(std::int32_t(low), std::int32_t(high)) : std::int32_t(low);
}

void DeinterleaveRows(const std::int32_t* in, std::int16_t* const* rows, std::size_t plane, int pixels) {
    for (int x = 0; x < pixels; ++x) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Rounded once, before the split, so that both halves stored below come from the
                // same whole value. Pixel 2 of row 1 is read from in[36] on and goes to rows[1][8]
                // on, its high halves `plane` further.
                const std::int32_t value = whole_value(in[side_by_side_pixel(x, r) + std::size_t(c)]);
                rows[r][x * 4 + c] = split_low(value);
                rows[r][plane + std::size_t(x * 4 + c)] = split_high(value);
            }
        }
    }
}

#if HWY_TARGET == HWY_SCALAR

void InterleaveRows(const std::uint8_t* const* rows, std::int16_t* out, int pixels) {
    interleave_pixels(rows, out, 0, pixels);
}

template <int kPlanes>
void filter(const std::int16_t* in, std::size_t plane, int origin, const int* first, const std::uint32_t* pairs,
            int taps, std::int32_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        for (int j = 0; j < 16; ++j) {
            out[std::size_t(x) * 16 + std::size_t(j)] =
                filtered_sum<kPlanes>(in, plane, origin, first, pairs, taps, x, j);
        }
    }
}

#else

void InterleaveRows(const std::uint8_t* const* rows, std::int16_t* out, int pixels) {
    const ValueTag d16;
    constexpr int n = int(hn::MaxLanes(d16));
    // Store needs an address aligned to the whole vector; 32 bytes hold the 16 values that are the
    // most a vector may have here.
    alignas(32) std::int16_t values[n];
    int x = 0;
    // Only whole vectors of pixels are taken, so no load passes the end of a row.
    for (; x + n / 4 <= pixels; x += n / 4) {
        for (int r = 0; r < 4; ++r) {
            hn::Store(source_values(d16, rows[r], x * 4), d16, values);
            for (int j = 0; j < n; j += 4) {
                // Neighbouring pixels of one row lie 16 values apart in the layout, so a vector is
                // dealt out four values at a time: for row 2, pixel 0 goes to 8 and pixel 1 to 24.
                std::memcpy(out + side_by_side_index(x * 4 + j, r), values + j, 4 * sizeof(std::int16_t));
            }
        }
    }
    interleave_pixels(rows, out, x, pixels);
}

// kOutputs target pixels at once, so that their sums keep the adders busy:
// each pixel's 16 values (four rows of four channels) are a vector or two,
// summed two taps at a time.
template <int kOutputs, int kPlanes>
HWY_INLINE void filter_pixels(const std::int16_t* in, std::size_t plane, int origin, const int* first,
                              const std::uint32_t* pairs, int taps, std::int32_t* out, int x) {
    const ValueTag d16;
    const SumTag d32;
    constexpr int n = int(hn::MaxLanes(d16));
    // n must divide 16. With 8 values a vector, part 0 holds rows 0 and 1, and part 1 rows 2 and
    // 3; with 16, one part holds all four rows.
    constexpr int parts = 16 / n;
    const std::int16_t* src[kOutputs];
    const std::uint32_t* w[kOutputs];
    PairSums sums[kOutputs][kPlanes][parts];
    for (int q = 0; q < kOutputs; ++q) {
        src[q] = in + std::size_t(first[x + q] - origin) * 16;
        w[q] = pairs + std::size_t(x + q) * std::size_t(tap_pairs(taps));
    }
    for (int k = 0; k < taps; k += 2) {
        const bool two = k + 1 < taps;
        for (int q = 0; q < kOutputs; ++q) {
            const std::uint32_t pair = w[q][k / 2];
            for (int p = 0; p < kPlanes; ++p) {
                for (int part = 0; part < parts; ++part) {
                    const std::int16_t* at = src[q] + std::size_t(p) * plane + std::size_t(k) * 16 + part * n;
                    const auto a = hn::LoadU(d16, at);
                    // With an odd number of taps the last one has no partner. `a` stands in for
                    // it, so nothing beyond the window is loaded; the result is right only if that
                    // last word's second weight is zero.
                    sums[q][p][part].add(a, two ? hn::LoadU(d16, at + 16) : a, pair);
                }
            }
        }
    }
    for (int q = 0; q < kOutputs; ++q) {
        for (int part = 0; part < parts; ++part) {
            hn::Vec<SumTag> low, high;
            sums[q][0][part].sums(low, high);
            // The two planes are summed separately over all taps and joined once at the end, as
            // filtered_sum() does.
            if constexpr (kPlanes == 2) {
                hn::Vec<SumTag> low_high, high_high;
                sums[q][1][part].sums(low_high, high_high);
                low = joined_sums(low, low_high);
                high = joined_sums(high, high_high);
            }
            // Each half vector of values yields one vector of 32-bit sums. For target pixel 3,
            // part 1 and n = 8, low goes to out[56] to out[59] and high to out[60] to out[63].
            std::int32_t* to = out + std::size_t(x + q) * 16 + std::size_t(part * n);
            hn::StoreU(low, d32, to);
            hn::StoreU(high, d32, to + n / 2);
        }
    }
}

template <int kPlanes>
void filter(const std::int16_t* in, std::size_t plane, int origin, const int* first, const std::uint32_t* pairs,
            int taps, std::int32_t* out, int width) {
    constexpr int together = 2;
    int x = 0;
    for (; x + together <= width; x += together) {
        filter_pixels<together, kPlanes>(in, plane, origin, first, pairs, taps, out, x);
    }
    // An odd width leaves one pixel, which takes the same path alone: width 5 runs x = 0 and 2 in
    // twos, then x = 4.
    for (; x < width; ++x) {
        filter_pixels<1, kPlanes>(in, plane, origin, first, pairs, taps, out, x);
    }
}

#endif

void FilterInterleaved(const std::int16_t* in, int origin, const int* first, const std::uint32_t* pairs, int taps,
                       std::int32_t* out, int width) {
    // The plane distance is never used with a single plane, so 0 will do.
    filter<1>(in, 0, origin, first, pairs, taps, out, width);
}

void FilterSplitInterleaved(const std::int16_t* in, std::size_t plane, bool high_halves, int origin, const int* first,
                            const std::uint32_t* pairs, int taps, std::int32_t* out, int width) {
    // Chosen once per call, so that the number of planes is a compile-time constant inside the
    // loops.
    if (high_halves) {
        return filter<2>(in, plane, origin, first, pairs, taps, out, width);
    }
    filter<1>(in, plane, origin, first, pairs, taps, out, width);
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

// Each export makes a table of one function's versions, one for each target, looked up by name.
// That is why the two filters have different names above, though their public entry points are
// overloads.
HWY_EXPORT(InterleaveRows);
HWY_EXPORT(DeinterleaveRows);
HWY_EXPORT(FilterInterleaved);
HWY_EXPORT(FilterSplitInterleaved);

void interleave_rows(const std::uint8_t* const* rows, std::int16_t* out, int pixels) {
    // Picks the version for the running processor from the table; the arguments pass through
    // unchanged, here and in the entry points below.
    HWY_DYNAMIC_DISPATCH(InterleaveRows)(rows, out, pixels);
}

void deinterleave_rows(const std::int32_t* in, std::int16_t* const* rows, std::size_t plane, int pixels) {
    HWY_DYNAMIC_DISPATCH(DeinterleaveRows)(in, rows, plane, pixels);
}

void filter_interleaved(const std::int16_t* in, int origin, const int* first, const std::uint32_t* pairs, int taps,
                        std::int32_t* out, int width) {
    HWY_DYNAMIC_DISPATCH(FilterInterleaved)(in, origin, first, pairs, taps, out, width);
}

void filter_interleaved(const std::int16_t* in, std::size_t plane, bool high_halves, int origin, const int* first,
                        const std::uint32_t* pairs, int taps, std::int32_t* out, int width) {
    HWY_DYNAMIC_DISPATCH(FilterSplitInterleaved)(in, plane, high_halves, origin, first, pairs, taps, out, width);
}

}  // namespace cobble
#endif
