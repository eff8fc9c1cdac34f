// The vertical sums of the Lanczos passes, into rows or straight into the
// side-by-side layout of the horizontal filter (side_by_side_rows.cpp).
// Compiled once for each instruction set Highway targets; the entry points at
// the end pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/resample_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <algorithm>
#include <type_traits>

#include "pixels/fixed_point-inl.h"
#include "pixels/resample_rows.h"
#include "pixels/side_by_side.h"
#include "pixels/source_values-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The two forms of rows the vertical pass sums: straight RGBA bytes of the
// source, read through source_values(), and whole values split in halves.
struct ByteRows {
    static constexpr int planes = 1;
    const std::uint8_t* const* rows;
};

template <int kPlanes>
struct SplitRows {
    static constexpr int planes = kPlanes;
    const std::int16_t* const* rows;
    std::size_t plane;
};

// Value i of row k, of half `p`.
HWY_INLINE std::int16_t value_at(const ByteRows& from, int k, int i, int) { return source_value(from.rows[k], i); }
template <int kPlanes>
HWY_INLINE std::int16_t value_at(const SplitRows<kPlanes>& from, int k, int i, int p) {
    return from.rows[k][std::size_t(p) * from.plane + std::size_t(i)];
}

// The sum of value i of each row times a row's weight pairs, one lane at a
// time: the whole work on a target without vectors and the short rows on the
// others. Integer sums are exact, so vector lanes give the very same sums.
template <class Rows>
std::int32_t sum_at(const Rows& from, const std::uint32_t* pairs, int taps, int i) {
    std::uint32_t sums[2] = {0, 0};
    for (int k = 0; k < taps; ++k) {
        const auto weight = pair_weight(pairs[k / 2], k % 2);
        for (int p = 0; p < Rows::planes; ++p) {
            sums[p] += std::uint32_t(weight * value_at(from, k, i, p));
        }
    }
    return Rows::planes == 2 ? joined(std::int32_t(sums[0]), std::int32_t(sums[1])) : std::int32_t(sums[0]);
}

// A sum rounded, split and put in its place side by side. Returns whether
// its high half is other than zero.
HWY_INLINE bool put_side(std::int16_t* side, std::size_t plane, int i, int r, std::int32_t sum) {
    const std::int32_t value = whole_value(sum);
    side[side_by_side_index(i, r)] = split_low(value);
    side[plane + side_by_side_index(i, r)] = split_high(value);
    return split_high(value) != 0;
}

// Values i .. count - 1 of every output, one at a time. Returns whether any
// high half put side by side is other than zero.
template <int kOutputs, class Rows>
bool combine_lanes(const Rows& from, int taps, const std::uint32_t* pairs, std::int32_t* const* out, std::int16_t* side,
                   std::size_t plane, int i, int count) {
    bool high = false;
    for (; i < count; ++i) {
        for (int r = 0; r < max_group; ++r) {
            const std::int32_t sum = r < kOutputs ? sum_at(from, pairs + r * tap_pairs(taps), taps, i) : 0;
            if (side != nullptr) {
                high = put_side(side, plane, i, r, r < kOutputs ? sum : -sum_offset) || high;
            } else if (r < kOutputs) {
                out[r][i] = sum;
            }
        }
    }
    return high;
}

#if HWY_TARGET == HWY_SCALAR

template <int kOutputs, class Rows>
bool combine_group(const Rows& from, int taps, const std::uint32_t* pairs, std::int32_t* const* out, std::int16_t* side,
                   std::size_t plane, int count, const Warm&) {
    return combine_lanes<kOutputs>(from, taps, pairs, out, side, plane, 0, count);
}

#else

// Values i .. i + Lanes(ValueTag) - 1 of row k, of half `p`.
HWY_INLINE hn::Vec<ValueTag> values_at(const ByteRows& from, int k, int i, int) {
    return source_values(ValueTag(), from.rows[k], i);
}
template <int kPlanes>
HWY_INLINE hn::Vec<ValueTag> values_at(const SplitRows<kPlanes>& from, int k, int i, int p) {
    return hn::LoadU(ValueTag(), from.rows[k] + std::size_t(p) * from.plane + std::size_t(i));
}

// The rows of a group start their windows at source rows further and further
// down, so each row's weights are zero for some of the group's taps. Where the
// windows slide like that and overlap, the pairs of taps fall into runs over
// which the same rows take part: rows 0 .. j while the later windows have not
// begun, all of them, then rows j .. kOutputs - 1 once the earlier ones have
// ended. Skipping the zero products changes no sum.
template <int kOutputs>
struct TapRuns {
    int begin[kOutputs];  // row r's first pair with a weight other than zero
    int end[kOutputs];    // one past its last
    bool sliding = true;

    TapRuns(const std::uint32_t* pairs, int taps) {
        const int count = tap_pairs(taps);
        for (int r = 0; r < kOutputs; ++r) {
            const std::uint32_t* w = pairs + r * count;
            begin[r] = 0;
            end[r] = count;
            while (begin[r] < count && w[begin[r]] == 0) {
                ++begin[r];
            }
            while (end[r] > begin[r] && w[end[r] - 1] == 0) {
                --end[r];
            }
            if (r > 0 && (begin[r] < begin[r - 1] || end[r] < end[r - 1])) {
                sliding = false;
            }
        }
        sliding = sliding && begin[kOutputs - 1] <= end[0];
    }
};

template <class Rows, int kOutputs>
using GroupSums = PairSums[Rows::planes][kOutputs];

// Pairs `first` to `last` - 1 into the rows whose bits kRows sets; an odd
// last tap goes with itself, at a weight of zero.
template <int kOutputs, unsigned kRows, class Rows>
HWY_INLINE void combine_run(const Rows& from, const std::uint32_t* pairs, int taps, int first, int last, int i,
                            GroupSums<Rows, kOutputs>& sums) {
    const int count = tap_pairs(taps);
    for (int q = first; q < last; ++q) {
        const int k = 2 * q;
        for (int p = 0; p < Rows::planes; ++p) {
            const auto a = values_at(from, k, i, p);
            const auto b = k + 1 < taps ? values_at(from, k + 1, i, p) : a;
            for (int r = 0; r < kOutputs; ++r) {
                if ((kRows >> r) & 1u) {
                    sums[p][r].add(a, b, pairs[r * count + q]);
                }
            }
        }
    }
}

// The runs where rows 0 .. kJ are under way, from kJ onwards.
template <int kOutputs, int kJ, class Rows>
HWY_INLINE void ramp_up(const Rows& from, const std::uint32_t* pairs, int taps, const TapRuns<kOutputs>& runs, int i,
                        GroupSums<Rows, kOutputs>& sums) {
    if constexpr (kJ < kOutputs) {
        const int last = kJ + 1 < kOutputs ? runs.begin[kJ + 1] : runs.end[0];
        combine_run<kOutputs, (2u << kJ) - 1>(from, pairs, taps, runs.begin[kJ], last, i, sums);
        ramp_up<kOutputs, kJ + 1>(from, pairs, taps, runs, i, sums);
    }
}

// The runs where rows 0 .. kJ have ended, from kJ onwards.
template <int kOutputs, int kJ, class Rows>
HWY_INLINE void ramp_down(const Rows& from, const std::uint32_t* pairs, int taps, const TapRuns<kOutputs>& runs, int i,
                          GroupSums<Rows, kOutputs>& sums) {
    if constexpr (kJ + 1 < kOutputs) {
        constexpr unsigned all = (1u << kOutputs) - 1;
        combine_run<kOutputs, all & ~((2u << kJ) - 1)>(from, pairs, taps, runs.end[kJ], runs.end[kJ + 1], i, sums);
        ramp_down<kOutputs, kJ + 1>(from, pairs, taps, runs, i, sums);
    }
}

// Whole values of each of the four rows, a vector of whole pixels a row,
// laid side by side from `at` on: the four values of a pixel are 64 bits, so
// pixel x of row r is 64-bit lane x of rows[r], and the layout is those lanes
// transposed.
HWY_INLINE void put_side_by_side(std::int16_t* at, const hn::Vec<ValueTag> (&rows)[max_group]) {
    const ValueTag d16;
    const hn::Repartition<std::uint64_t, ValueTag> d64;
    const auto r0 = hn::BitCast(d64, rows[0]);
    const auto r1 = hn::BitCast(d64, rows[1]);
    const auto r2 = hn::BitCast(d64, rows[2]);
    const auto r3 = hn::BitCast(d64, rows[3]);
    // Within each 128-bit block: pixel 2b of rows 0 and 1, then pixel 2b + 1.
    const auto even01 = hn::InterleaveLower(d64, r0, r1);
    const auto odd01 = hn::InterleaveUpper(d64, r0, r1);
    const auto even23 = hn::InterleaveLower(d64, r2, r3);
    const auto odd23 = hn::InterleaveUpper(d64, r2, r3);
    constexpr bool two_blocks = hn::MaxLanes(d64) == 4;
    static_assert(two_blocks || hn::MaxLanes(d64) == 2);
    if constexpr (two_blocks) {
        hn::StoreU(hn::BitCast(d16, hn::ConcatLowerLower(d64, even23, even01)), d16, at);
        hn::StoreU(hn::BitCast(d16, hn::ConcatLowerLower(d64, odd23, odd01)), d16, at + 16);
        hn::StoreU(hn::BitCast(d16, hn::ConcatUpperUpper(d64, even23, even01)), d16, at + 32);
        hn::StoreU(hn::BitCast(d16, hn::ConcatUpperUpper(d64, odd23, odd01)), d16, at + 48);
    } else {
        hn::StoreU(hn::BitCast(d16, even01), d16, at);
        hn::StoreU(hn::BitCast(d16, even23), d16, at + 8);
        hn::StoreU(hn::BitCast(d16, odd01), d16, at + 16);
        hn::StoreU(hn::BitCast(d16, odd23), d16, at + 24);
    }
}

// Two vectors of 32-bit lanes as one of 16-bit ones, in order, each lane
// narrowed to the nearest that fits.
HWY_INLINE hn::Vec<ValueTag> narrowed(hn::Vec<SumTag> first, hn::Vec<SumTag> second) {
    const hn::Rebind<std::int16_t, SumTag> half;
    return hn::Combine(ValueTag(), hn::DemoteTo(half, second), hn::DemoteTo(half, first));
}

// The sums of values i .. i + 2n - 1 of each of the four rows rounded, split
// and put side by side. Most values fit 16 bits: when all of these do, they
// are their own low halves, narrowed as they are, and the high halves zeros.
// Returns whether any high half is other than zero: whether they did not.
HWY_INLINE bool store_side(std::int16_t* side, std::size_t plane, int i, const hn::Vec<SumTag> (&first)[max_group],
                           const hn::Vec<SumTag> (&second)[max_group]) {
    const ValueTag d16;
    const SumTag d32;
    hn::Vec<SumTag> values[2][max_group];
    auto lowest = hn::Set(d32, -32768);
    auto highest = hn::Set(d32, 32767);
    for (int r = 0; r < max_group; ++r) {
        values[0][r] = whole_values(first[r]);
        values[1][r] = whole_values(second[r]);
        lowest = hn::Min(lowest, hn::Min(values[0][r], values[1][r]));
        highest = hn::Max(highest, hn::Max(values[0][r], values[1][r]));
    }
    hn::Vec<ValueTag> halves[max_group];
    std::int16_t* at = side + side_by_side_index(i, 0);
    const bool fit =
        hn::AllTrue(d32, hn::And(hn::Eq(lowest, hn::Set(d32, -32768)), hn::Eq(highest, hn::Set(d32, 32767))));
    if (fit) {
        for (int r = 0; r < max_group; ++r) {
            halves[r] = narrowed(values[0][r], values[1][r]);
        }
        put_side_by_side(at, halves);
        const int n = int(hn::Lanes(d16));
        for (int j = 0; j < 4 * n; j += n) {
            hn::StoreU(hn::Zero(d16), d16, at + plane + j);
        }
        return false;
    }
    for (int r = 0; r < max_group; ++r) {
        halves[r] = narrowed(split_lows(values[0][r]), split_lows(values[1][r]));
    }
    put_side_by_side(at, halves);
    for (int r = 0; r < max_group; ++r) {
        halves[r] = narrowed(split_highs(values[0][r]), split_highs(values[1][r]));
    }
    put_side_by_side(at + plane, halves);
    return true;
}

// One vector of values of each target row at a time, while every source
// vector is read once for all rows. The memory to warm is asked for a few
// cache lines a step, spread over the whole loop.
// With `side`, the rows go there side by side instead, with zeros for rows
// beyond kOutputs; returns whether any high half put there is other than
// zero.
template <int kOutputs, class Rows>
bool combine_group(const Rows& from, int taps, const std::uint32_t* pairs, std::int32_t* const* out, std::int16_t* side,
                   std::size_t plane, int count, const Warm& warm) {
    const SumTag d32;
    const int n = int(hn::Lanes(ValueTag()));
    const TapRuns<kOutputs> runs(pairs, taps);
    constexpr std::size_t line = 64;
    const std::size_t steps = std::size_t(count / n) + 1;
    const std::size_t warm_step = (warm.bytes / steps + line) & ~(line - 1);
    std::size_t warmed = 0;
    const auto step = [&](int i) {
        GroupSums<Rows, kOutputs> sums;
        if (runs.sliding) {
            ramp_up<kOutputs, 0>(from, pairs, taps, runs, i, sums);
            ramp_down<kOutputs, 0>(from, pairs, taps, runs, i, sums);
        } else {
            combine_run<kOutputs, (1u << kOutputs) - 1>(from, pairs, taps, 0, tap_pairs(taps), i, sums);
        }
        hn::Vec<SumTag> first[max_group], second[max_group];
        for (int r = 0; r < max_group; ++r) {
            first[r] = second[r] = hn::Set(d32, -sum_offset);
            if (r < kOutputs) {
                sums[0][r].sums(first[r], second[r]);
                if constexpr (Rows::planes == 2) {
                    hn::Vec<SumTag> high_first, high_second;
                    sums[1][r].sums(high_first, high_second);
                    first[r] = joined_sums(first[r], high_first);
                    second[r] = joined_sums(second[r], high_second);
                }
            }
            if (side == nullptr && r < kOutputs) {
                hn::StoreU(first[r], d32, out[r] + i);
                hn::StoreU(second[r], d32, out[r] + i + n / 2);
            }
        }
        return side != nullptr && store_side(side, plane, i, first, second);
    };
    bool high = false;
    int i = 0;
    for (; i + n <= count; i += n) {
        for (const std::size_t stop = std::min(warmed + warm_step, warm.bytes); warmed < stop; warmed += line) {
            __builtin_prefetch(warm.from + warmed, 0, 2);
        }
        // Rows of bytes are read straight from a picture, each in a page of
        // its own, more rows at once than the processor's own prefetching
        // follows: each row's line a little ahead is asked for as a line
        // begins.
        if constexpr (std::is_same_v<Rows, ByteRows>) {
            if (i % int(line) == 0) {
                for (int k = 0; k < taps; ++k) {
                    __builtin_prefetch(from.rows[k] + i + 2 * line, 0, 3);
                }
            }
        }
        high = step(i) || high;
    }
    // The last values: where the row holds a vector, as the vector that ends
    // it, whose first lanes repeat sums already made, exactly; else one lane
    // at a time.
    if (i < count && count >= n) {
        return step(count - n) || high;
    }
    return combine_lanes<kOutputs>(from, taps, pairs, out, side, plane, i, count) || high;
}

#endif

template <class Rows>
bool combine(const Rows& from, int taps, const std::uint32_t* pairs, int outputs, std::int32_t* const* out,
             std::int16_t* side, std::size_t plane, int count, const Warm& warm) {
    switch (outputs) {
        case 4: return combine_group<4>(from, taps, pairs, out, side, plane, count, warm);
        case 3: return combine_group<3>(from, taps, pairs, out, side, plane, count, warm);
        case 2: return combine_group<2>(from, taps, pairs, out, side, plane, count, warm);
        default: return combine_group<1>(from, taps, pairs, out, side, plane, count, warm);
    }
}

void CombineRgbaRows(const std::uint8_t* const* rows, int taps, const std::uint32_t* pairs, int outputs,
                     std::int32_t* const* out, int count, const Warm& warm) {
    combine(ByteRows{rows}, taps, pairs, outputs, out, nullptr, 0, count, warm);
}

void CombineSplitRows(const std::int16_t* const* rows, std::size_t plane, int taps, const std::uint32_t* pairs,
                      int outputs, std::int32_t* const* out, int count, const Warm& warm) {
    for (int k = 0; k < taps; ++k) {
        if (!no_high_halves(rows[k] + plane, std::size_t(count))) {
            combine(SplitRows<2>{rows, plane}, taps, pairs, outputs, out, nullptr, 0, count, warm);
            return;
        }
    }
    combine(SplitRows<1>{rows, plane}, taps, pairs, outputs, out, nullptr, 0, count, warm);
}

bool SumsSideBySide(const std::int32_t* const* sums, int outputs, std::int16_t* side, std::size_t plane, int count) {
    bool high = false;
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const SumTag d32;
    const int n = int(hn::Lanes(ValueTag()));
    for (; i + n <= count; i += n) {
        hn::Vec<SumTag> first[max_group], second[max_group];
        for (int r = 0; r < max_group; ++r) {
            first[r] = r < outputs ? hn::LoadU(d32, sums[r] + i) : hn::Set(d32, -sum_offset);
            second[r] = r < outputs ? hn::LoadU(d32, sums[r] + i + n / 2) : hn::Set(d32, -sum_offset);
        }
        high = store_side(side, plane, i, first, second) || high;
    }
#endif
    for (; i < count; ++i) {
        for (int r = 0; r < max_group; ++r) {
            high = put_side(side, plane, i, r, r < outputs ? sums[r][i] : -sum_offset) || high;
        }
    }
    return high;
}

bool CombineRgbaRowsSideBySide(const std::uint8_t* const* rows, int taps, const std::uint32_t* pairs, int outputs,
                               std::int16_t* side, std::size_t plane, int count, const Warm& warm) {
    return combine(ByteRows{rows}, taps, pairs, outputs, nullptr, side, plane, count, warm);
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(CombineRgbaRows);
HWY_EXPORT(CombineSplitRows);
HWY_EXPORT(CombineRgbaRowsSideBySide);
HWY_EXPORT(SumsSideBySide);

void combine_rows(const std::uint8_t* const* rows, int taps, const std::uint32_t* pairs, int outputs,
                  std::int32_t* const* out, int count, const Warm& warm) {
    HWY_DYNAMIC_DISPATCH(CombineRgbaRows)(rows, taps, pairs, outputs, out, count, warm);
}

void combine_rows(const std::int16_t* const* rows, std::size_t plane, int taps, const std::uint32_t* pairs, int outputs,
                  std::int32_t* const* out, int count, const Warm& warm) {
    HWY_DYNAMIC_DISPATCH(CombineSplitRows)(rows, plane, taps, pairs, outputs, out, count, warm);
}

bool combine_rows_side_by_side(const std::uint8_t* const* rows, int taps, const std::uint32_t* pairs, int outputs,
                               std::int16_t* side, std::size_t plane, int count, const Warm& warm) {
    return HWY_DYNAMIC_DISPATCH(CombineRgbaRowsSideBySide)(rows, taps, pairs, outputs, side, plane, count, warm);
}

bool sums_side_by_side(const std::int32_t* const* sums, int outputs, std::int16_t* side, std::size_t plane, int count) {
    return HWY_DYNAMIC_DISPATCH(SumsSideBySide)(sums, outputs, side, plane, count);
}

}  // namespace cobble
#endif
