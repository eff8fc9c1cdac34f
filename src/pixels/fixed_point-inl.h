// The resampler's fixed-point sums (fixed_point.h) in vectors, for every
// instruction set Highway targets but the scalar one: included by the kernels
// that sum.

// Include guard that toggles for each target, as Highway's foreach_target
// includes its users once per target.
#if defined(COBBLE_PIXELS_FIXED_POINT_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef COBBLE_PIXELS_FIXED_POINT_INL_H_
#undef COBBLE_PIXELS_FIXED_POINT_INL_H_
#else
#define COBBLE_PIXELS_FIXED_POINT_INL_H_
#endif

#include <cstdint>

#include "hwy/highway.h"
#include "pixels/fixed_point.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR

// The kernels sum 16 values (four pixels) at a time, or 8 where vectors are
// narrower: 256-bit vectors at most, whose interleaving works within 128-bit
// blocks.
using ValueTag = hn::CappedTag<std::int16_t, 16>;
using SumTag = hn::Repartition<std::int32_t, ValueTag>;

// The sums of one vector of values over pairs of taps: the values of the two
// taps are interleaved, each lane pair multiplied by the two weights and
// added, low and high halves of the vector apart. The instruction may leave
// its products in two accumulators (sum0, sum1); sums() joins them and puts
// the values back in order. On x86 (pmaddwd) it leaves sum1 alone, so no
// register is spent on it there: the kernel tests would see it otherwise.
struct PairSums {
#if HWY_ARCH_X86
    static constexpr int accumulators = 1;
#else
    static constexpr int accumulators = 2;
#endif
    hn::Vec<SumTag> low[accumulators], high[accumulators];

    HWY_INLINE PairSums() {
        const SumTag d32;
        for (int j = 0; j < accumulators; ++j) {
            low[j] = high[j] = hn::Zero(d32);
        }
    }

    // Adds first * w0 + second * w1 lane by lane, `pair` = weight_pair(w0, w1).
    HWY_INLINE void add(hn::Vec<ValueTag> first, hn::Vec<ValueTag> second, std::uint32_t pair) {
        const ValueTag d16;
        const SumTag d32;
        const auto weights = hn::BitCast(d16, hn::Set(hn::RebindToUnsigned<SumTag>(), pair));
        hn::Vec<SumTag> unused_low, unused_high;
        hn::Vec<SumTag>& low1 = accumulators == 2 ? low[accumulators - 1] : unused_low;
        hn::Vec<SumTag>& high1 = accumulators == 2 ? high[accumulators - 1] : unused_high;
        low[0] = hn::ReorderWidenMulAccumulate(d32, hn::InterleaveLower(d16, first, second), weights, low[0], low1);
        high[0] = hn::ReorderWidenMulAccumulate(d32, hn::InterleaveUpper(d16, first, second), weights, high[0], high1);
    }

    // The sums of values 0 .. n - 1 and n .. 2n - 1 of the vector (n lanes of
    // SumTag). Interleaving within 128-bit blocks put values 0-3 of each block
    // in `low` and 4-7 in `high`.
    HWY_INLINE void sums(hn::Vec<SumTag>& first, hn::Vec<SumTag>& second) const {
        const SumTag d32;
        const auto low_sums = hn::RearrangeToOddPlusEven(low[0], low[accumulators - 1]);
        const auto high_sums = hn::RearrangeToOddPlusEven(high[0], high[accumulators - 1]);
        constexpr bool two_blocks = hn::MaxLanes(d32) == 8;
        static_assert(two_blocks || hn::MaxLanes(d32) == 4);
        if constexpr (two_blocks) {
            first = hn::ConcatLowerLower(d32, high_sums, low_sums);
            second = hn::ConcatUpperUpper(d32, high_sums, low_sums);
        } else {
            first = low_sums;
            second = high_sums;
        }
    }
};

// whole_value(), split_low() and split_high() of sums, in their lanes.
HWY_INLINE hn::Vec<SumTag> whole_values(hn::Vec<SumTag> sums) {
    const hn::Rebind<float, SumTag> df;
    return hn::NearestInt(hn::Mul(hn::ConvertTo(df, sums), hn::Set(df, per_weight_one)));
}

HWY_INLINE hn::Vec<SumTag> split_lows(hn::Vec<SumTag> values) { return hn::ShiftRight<16>(hn::ShiftLeft<16>(values)); }

HWY_INLINE hn::Vec<SumTag> split_highs(hn::Vec<SumTag> values) {
    return hn::ShiftRight<16>(hn::Sub(values, split_lows(values)));
}

// joined() in lanes.
HWY_INLINE hn::Vec<SumTag> joined_sums(hn::Vec<SumTag> low, hn::Vec<SumTag> high) {
    return hn::Add(low, hn::ShiftLeft<16>(high));
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#endif
