// The vertical sums of the Lanczos passes, into rows or straight into the
// side-by-side layout of the horizontal filter (side_by_side_rows.cpp).
// Compiled once for each instruction set Highway targets; the entry points at
// the end pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/resample_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "pixels/resample_rows.h"
#include "pixels/side_by_side-inl.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Value i of a row, as a float: a premultiplied float as it is, or the
// premultiplied value of straight RGBA bytes, colour times alpha and alpha
// itself. Both factors are whole numbers below 256, so float(c) * float(a) is
// exact, the value premultiply_floats() gives.
HWY_INLINE float value_at(const float* row, int i) { return row[i]; }

HWY_INLINE float value_at(const std::uint8_t* row, int i) {
    const std::uint8_t* pixel = row + (i & ~3);
    return (i & 3) == 3 ? float(pixel[3]) : float(row[i]) * float(pixel[3]);
}

// Values i .. i + Lanes(df) - 1 of a row the same way, i a multiple of 4.
template <class DF>
HWY_INLINE hn::Vec<DF> load_floats(DF df, const float* row, int i) {
    return hn::LoadU(df, row + i);
}

template <class DF>
HWY_INLINE hn::Vec<DF> load_floats(DF df, const std::uint8_t* row, int i) {
    constexpr std::size_t n = hn::MaxLanes(df);
    if constexpr (n < 4) {
        alignas(16) float values[n];
        for (std::size_t j = 0; j < n; ++j) {
            values[j] = value_at(row, i + int(j));
        }
        return hn::Load(df, values);
    } else {
        // Each pixel's four values lie in one 128-bit block, alpha last.
        const hn::Rebind<std::int32_t, DF> di;
        const hn::Rebind<std::uint8_t, DF> d8;
        const auto v = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, row + i)));
        const auto alpha = hn::RebindMask(df, hn::Eq(hn::And(hn::Iota(di, 0), hn::Set(di, 3)), hn::Set(di, 3)));
        return hn::IfThenElse(alpha, v, hn::Mul(v, hn::Broadcast<3>(v)));
    }
}

// The rows of a group start their windows at source rows further and further
// down, so each row's weights are zero for some of the group's taps. Where the
// windows slide like that and overlap, the taps fall into runs over which the
// same rows take part: rows 0 .. j while the later windows have not begun,
// all of them, then rows j .. kOutputs - 1 once the earlier ones have ended.
// Skipping the zero products changes no sum, so the results are the same bit
// for bit.
template <int kOutputs>
struct TapRuns {
    int begin[kOutputs];  // row r's first tap with a weight other than zero
    int end[kOutputs];    // one past its last
    bool sliding = true;

    TapRuns(const float* weights, int taps) {
        for (int r = 0; r < kOutputs; ++r) {
            const float* w = weights + r * taps;
            begin[r] = 0;
            end[r] = taps;
            while (begin[r] < taps && w[begin[r]] == 0.0f) {
                ++begin[r];
            }
            while (end[r] > begin[r] && w[end[r] - 1] == 0.0f) {
                --end[r];
            }
            if (r > 0 && (begin[r] < begin[r - 1] || end[r] < end[r - 1])) {
                sliding = false;
            }
        }
        sliding = sliding && begin[kOutputs - 1] <= end[0];
    }
};

// Taps `first` to `last` - 1 into the rows whose bits kRows sets.
template <int kOutputs, unsigned kRows, class DF, class T>
HWY_INLINE void combine_run(DF df, const T* const* rows, const float* weights, int taps, int first, int last, int i,
                            hn::Vec<DF> (&low)[kOutputs], hn::Vec<DF> (&high)[kOutputs]) {
    const int n = int(hn::Lanes(df));
    for (int k = first; k < last; ++k) {
        const auto a = load_floats(df, rows[k], i);
        const auto b = load_floats(df, rows[k], i + n);
        for (int r = 0; r < kOutputs; ++r) {
            if ((kRows >> r) & 1u) {
                const auto w = hn::Set(df, weights[r * taps + k]);
                low[r] = hn::MulAdd(w, a, low[r]);
                high[r] = hn::MulAdd(w, b, high[r]);
            }
        }
    }
}

// The runs where rows 0 .. kJ are under way, from kJ onwards.
template <int kOutputs, int kJ, class DF, class T>
HWY_INLINE void ramp_up(DF df, const T* const* rows, const float* weights, int taps, const TapRuns<kOutputs>& runs,
                        int i, hn::Vec<DF> (&low)[kOutputs], hn::Vec<DF> (&high)[kOutputs]) {
    if constexpr (kJ < kOutputs) {
        const int last = kJ + 1 < kOutputs ? runs.begin[kJ + 1] : runs.end[0];
        combine_run<kOutputs, (2u << kJ) - 1>(df, rows, weights, taps, runs.begin[kJ], last, i, low, high);
        ramp_up<kOutputs, kJ + 1>(df, rows, weights, taps, runs, i, low, high);
    }
}

// The runs where rows 0 .. kJ have ended, from kJ onwards.
template <int kOutputs, int kJ, class DF, class T>
HWY_INLINE void ramp_down(DF df, const T* const* rows, const float* weights, int taps, const TapRuns<kOutputs>& runs,
                          int i, hn::Vec<DF> (&low)[kOutputs], hn::Vec<DF> (&high)[kOutputs]) {
    if constexpr (kJ + 1 < kOutputs) {
        constexpr unsigned all = (1u << kOutputs) - 1;
        combine_run<kOutputs, all & ~((2u << kJ) - 1)>(df, rows, weights, taps, runs.end[kJ], runs.end[kJ + 1], i, low,
                                                       high);
        ramp_down<kOutputs, kJ + 1>(df, rows, weights, taps, runs, i, low, high);
    }
}

// Two vectors of each target row at a time keep the adders busy while every
// source vector is loaded once for all rows. The memory to warm is asked for
// a few cache lines a step, spread over the whole loop.
// With `side`, the rows go there side by side instead (see interleave_rows()),
// with zeros for rows beyond kOutputs.
template <int kOutputs, class T>
void combine_group(const T* const* rows, int taps, const float* weights, float* const* out, float* side, int count,
                   const Warm& warm) {
    const hn::ScalableTag<float> df;
    const int n = int(hn::Lanes(df));
    const TapRuns<kOutputs> runs(weights, taps);
    constexpr std::size_t line = 64;
    const std::size_t steps = std::size_t(count / (2 * n)) + 1;
    const std::size_t warm_step = (warm.bytes / steps + line) & ~(line - 1);
    std::size_t warmed = 0;
    // Values i .. i + 2n - 1 of each output, i a multiple of 4.
    const auto step = [&](int i) {
        hn::Vec<decltype(df)> low[kOutputs], high[kOutputs];
        for (int r = 0; r < kOutputs; ++r) {
            low[r] = hn::Zero(df);
            high[r] = hn::Zero(df);
        }
        if (runs.sliding) {
            ramp_up<kOutputs, 0>(df, rows, weights, taps, runs, i, low, high);
            ramp_down<kOutputs, 0>(df, rows, weights, taps, runs, i, low, high);
        } else {
            combine_run<kOutputs, (1u << kOutputs) - 1>(df, rows, weights, taps, 0, taps, i, low, high);
        }
        if (side != nullptr) {
            const auto row = [&](const hn::Vec<decltype(df)>(&v)[kOutputs], int r) {
                return r < kOutputs ? v[r] : hn::Zero(df);
            };
            store_four_rows(df, row(low, 0), row(low, 1), row(low, 2), row(low, 3), side, i);
            store_four_rows(df, row(high, 0), row(high, 1), row(high, 2), row(high, 3), side, i + n);
        } else {
            for (int r = 0; r < kOutputs; ++r) {
                hn::StoreU(low[r], df, out[r] + i);
                hn::StoreU(high[r], df, out[r] + i + n);
            }
        }
    };
    int i = 0;
    for (; i + 2 * n <= count; i += 2 * n) {
        for (const std::size_t stop = std::min(warmed + warm_step, warm.bytes); warmed < stop; warmed += line) {
            __builtin_prefetch(warm.from + warmed, 0, 2);
        }
        // Rows of bytes are read straight from a picture, each in a page of
        // its own, more rows at once than the processor's own prefetching
        // follows: each row's line a little ahead is asked for as a line
        // begins.
        if constexpr (std::is_same_v<T, std::uint8_t>) {
            if (i % int(line) == 0) {
                for (int k = 0; k < taps; ++k) {
                    __builtin_prefetch(rows[k] + i + 2 * line, 0, 3);
                }
            }
        }
        step(i);
    }
    // The last values: where the row holds two vectors, as the two vectors
    // that end it, whose first lanes repeat the step before exactly, as every
    // lane is a chain of its own; else one lane at a time with the same
    // multiply-adds.
    // Which values fall here depends on the row's length, and a value must not
    // depend on it.
    if (i < count && count >= 2 * n) {
        step(count - 2 * n);
        return;
    }
    const hn::CappedTag<float, 1> d1;
    for (; i < count; ++i) {
        for (int r = 0; r < max_group; ++r) {
            auto s = hn::Zero(d1);
            for (int k = 0; k < taps && r < kOutputs; ++k) {
                s = hn::MulAdd(hn::Set(d1, weights[r * taps + k]), hn::Set(d1, value_at(rows[k], i)), s);
            }
            if (side != nullptr) {
                side[side_by_side_index(i, r)] = hn::GetLane(s);
            } else if (r < kOutputs) {
                out[r][i] = hn::GetLane(s);
            }
        }
    }
}

template <class T>
void combine(const T* const* rows, int taps, const float* weights, int outputs, float* const* out, float* side,
             int count, const Warm& warm) {
    switch (outputs) {
        case 4: return combine_group<4>(rows, taps, weights, out, side, count, warm);
        case 3: return combine_group<3>(rows, taps, weights, out, side, count, warm);
        case 2: return combine_group<2>(rows, taps, weights, out, side, count, warm);
        default: return combine_group<1>(rows, taps, weights, out, side, count, warm);
    }
}

void CombineRows(const float* const* rows, int taps, const float* weights, int outputs, float* const* out, int count,
                 const Warm& warm) {
    combine(rows, taps, weights, outputs, out, nullptr, count, warm);
}

void CombineRgbaRows(const std::uint8_t* const* rows, int taps, const float* weights, int outputs, float* const* out,
                     int count, const Warm& warm) {
    combine(rows, taps, weights, outputs, out, nullptr, count, warm);
}

void CombineRgbaRowsSideBySide(const std::uint8_t* const* rows, int taps, const float* weights, int outputs,
                               float* side, int count, const Warm& warm) {
    combine(rows, taps, weights, outputs, nullptr, side, count, warm);
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(CombineRows);
HWY_EXPORT(CombineRgbaRows);
HWY_EXPORT(CombineRgbaRowsSideBySide);

void combine_rows(const float* const* rows, int taps, const float* weights, int outputs, float* const* out, int count,
                  const Warm& warm) {
    HWY_DYNAMIC_DISPATCH(CombineRows)(rows, taps, weights, outputs, out, count, warm);
}

void combine_rows(const std::uint8_t* const* rows, int taps, const float* weights, int outputs, float* const* out,
                  int count, const Warm& warm) {
    HWY_DYNAMIC_DISPATCH(CombineRgbaRows)(rows, taps, weights, outputs, out, count, warm);
}

void combine_rows_side_by_side(const std::uint8_t* const* rows, int taps, const float* weights, int outputs,
                               float* side, int count, const Warm& warm) {
    HWY_DYNAMIC_DISPATCH(CombineRgbaRowsSideBySide)(rows, taps, weights, outputs, side, count, warm);
}

}  // namespace cobble
#endif
