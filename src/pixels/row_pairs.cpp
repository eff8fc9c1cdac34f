// The vertical sums of a strong shrink over pairs of rows (row_pairs.h).
// Compiled once for each instruction set Highway targets; the entry points at
// the end pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/row_pairs.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <algorithm>

#include "pixels/fixed_point-inl.h"
#include "pixels/look-inl.h"
#include "pixels/row_pairs.h"
#include "pixels/source_values-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Two rows of bytes as they are, into a pair row.
HWY_INLINE void pair_bytes(const std::uint8_t* first, const std::uint8_t* second, std::int16_t* out, int pixels) {
    const int values = pixels * 4;
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    const ValueTag d16;
    const int n = int(hn::Lanes(d16));
    for (; i + n <= values; i += n) {
        const auto a = source_values(d16, first, i);
        const auto b = source_values(d16, second, i);
        // Interleaving works within 128-bit blocks: `low` holds values 0-3
        // of each block of a and b, `high` values 4-7.
        const auto low = hn::InterleaveLower(d16, a, b);
        const auto high = hn::InterleaveUpper(d16, a, b);
        std::int16_t* to = out + 2 * std::size_t(i);
        constexpr bool two_blocks = hn::MaxLanes(d16) == 16;
        static_assert(two_blocks || hn::MaxLanes(d16) == 8);
        if constexpr (two_blocks) {
            hn::StoreU(hn::ConcatLowerLower(d16, high, low), d16, to);
            hn::StoreU(hn::ConcatUpperUpper(d16, high, low), d16, to + n);
        } else {
            hn::StoreU(low, d16, to);
            hn::StoreU(high, d16, to + n);
        }
    }
#endif
    for (; i < values; ++i) {
        out[2 * std::size_t(i)] = source_value(first, i);
        out[2 * std::size_t(i) + 1] = source_value(second, i);
    }
}

void PairRows(const Look& look, const std::uint8_t* const* rows, int pairs, std::int16_t* out, std::size_t stride,
              int pixels, std::size_t ahead) {
    const auto asked = [&](const std::uint8_t* row) {
        constexpr std::size_t line = 64;
        for (std::size_t b = 0; ahead != 0 && b < std::size_t(pixels) * 4; b += line) {
            __builtin_prefetch(row + ahead + b, 0, 3);
        }
    };
    if (look.identity()) {
        for (int p = 0; p < pairs; ++p) {
            asked(rows[2 * p]);
            asked(rows[2 * p + 1]);
            pair_bytes(rows[2 * p], rows[2 * p + 1], out + std::size_t(p) * stride, pixels);
        }
        return;
    }
    // Through the look a piece at a time, into a buffer that stays in the
    // first-level cache until the piece is paired.
    constexpr int piece = 64;
    alignas(64) std::uint8_t looked[2][piece * 4];
    with_look_spans(look, [&](const auto span) {
        for (int p = 0; p < pairs; ++p) {
            asked(rows[2 * p]);
            asked(rows[2 * p + 1]);
            for (int at = 0; at < pixels; at += piece) {
                const int n = std::min(piece, pixels - at);
                span(rows[2 * p] + std::size_t(at) * 4, looked[0], std::size_t(n));
                span(rows[2 * p + 1] + std::size_t(at) * 4, looked[1], std::size_t(n));
                pair_bytes(looked[0], looked[1], out + std::size_t(p) * stride + std::size_t(at) * 8, n);
            }
        }
    });
}

#if HWY_TARGET != HWY_SCALAR

// Sums i .. i + kVectors * Lanes(SumTag) - 1 over every pair row, held in
// registers from the first pair to the last.
template <int kVectors>
HWY_INLINE void add_vectors(const std::int16_t* rows, std::size_t stride, int pairs, const std::uint32_t* weights,
                            std::int32_t* sums, int i, bool fresh) {
    const ValueTag d16;
    const SumTag d32;
    const hn::RebindToUnsigned<SumTag> du32;
    const std::size_t n = hn::Lanes(d32);
    constexpr bool one = PairSums::accumulators == 1;
    hn::Vec<SumTag> sum0[kVectors], sum1[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        sum0[v] = one && !fresh ? hn::LoadU(d32, sums + i + v * n) : hn::Zero(d32);
        sum1[v] = hn::Zero(d32);
    }
    for (int p = 0; p < pairs; ++p) {
        const auto w = hn::BitCast(d16, hn::Set(du32, weights[p]));
        const std::int16_t* row = rows + std::size_t(p) * stride + 2 * std::size_t(i);
        for (int v = 0; v < kVectors; ++v) {
            sum0[v] = hn::ReorderWidenMulAccumulate(d32, hn::LoadU(d16, row + 2 * v * n), w, sum0[v], sum1[v]);
        }
    }
    for (int v = 0; v < kVectors; ++v) {
        auto total = hn::RearrangeToOddPlusEven(sum0[v], sum1[v]);
        if (!one && !fresh) {
            total = hn::Add(total, hn::LoadU(d32, sums + i + v * n));
        }
        hn::StoreU(total, d32, sums + i + v * n);
    }
}

#endif

void AddRowPairs(const std::int16_t* rows, std::size_t stride, int pairs, const std::uint32_t* weights,
                 std::int32_t* sums, int count, bool fresh) {
    int i = 0;
#if HWY_TARGET != HWY_SCALAR
    // Eight vectors of sums stay in registers beside a weight and a value.
    constexpr int block = 8;
    const int n = int(hn::Lanes(SumTag()));
    for (; i + block * n <= count; i += block * n) {
        add_vectors<block>(rows, stride, pairs, weights, sums, i, fresh);
    }
    for (; i + n <= count; i += n) {
        add_vectors<1>(rows, stride, pairs, weights, sums, i, fresh);
    }
#endif
    // The last values one at a time, the same integer sums.
    for (; i < count; ++i) {
        std::uint32_t sum = fresh ? 0u : std::uint32_t(sums[i]);
        for (int p = 0; p < pairs; ++p) {
            const std::int16_t* pair = rows + std::size_t(p) * stride + 2 * std::size_t(i);
            const auto w0 = pair_weight(weights[p], 0);
            const auto w1 = pair_weight(weights[p], 1);
            sum += std::uint32_t(w0 * pair[0]) + std::uint32_t(w1 * pair[1]);
        }
        sums[i] = std::int32_t(sum);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(PairRows);
HWY_EXPORT(AddRowPairs);

void pair_rows(const Look& look, const std::uint8_t* const* rows, int pairs, std::int16_t* out, std::size_t stride,
               int pixels, std::size_t ahead) {
    HWY_DYNAMIC_DISPATCH(PairRows)(look, rows, pairs, out, stride, pixels, ahead);
}

void add_row_pairs(const std::int16_t* rows, std::size_t stride, int pairs, const std::uint32_t* weights,
                   std::int32_t* sums, int count, bool fresh) {
    HWY_DYNAMIC_DISPATCH(AddRowPairs)(rows, stride, pairs, weights, sums, count, fresh);
}

}  // namespace cobble
#endif
