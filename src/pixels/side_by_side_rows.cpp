// The side-by-side layout of four rows, and the horizontal Lanczos filter
// over it. Compiled once for each instruction set Highway targets; the entry
// points at the end pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/side_by_side_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <cstring>

#include "pixels/side_by_side-inl.h"
#include "pixels/side_by_side_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Pixels from .. pixels - 1 laid side by side one at a time, and back.
void interleave_pixels(const float* const* rows, float* out, int from, int pixels) {
    for (int x = from; x < pixels; ++x) {
        for (int r = 0; r < 4; ++r) {
            std::memcpy(out + side_by_side_pixel(x, r), rows[r] + x * 4, 4 * sizeof(float));
        }
    }
}

void deinterleave_pixels(const float* in, float* const* rows, int from, int pixels) {
    for (int x = from; x < pixels; ++x) {
        for (int r = 0; r < 4; ++r) {
            std::memcpy(rows[r] + x * 4, in + side_by_side_pixel(x, r), 4 * sizeof(float));
        }
    }
}

#if HWY_TARGET == HWY_SCALAR

void InterleaveRows(const float* const* rows, float* out, int pixels) { interleave_pixels(rows, out, 0, pixels); }

void DeinterleaveRows(const float* in, float* const* rows, int pixels) { deinterleave_pixels(in, rows, 0, pixels); }

void FilterInterleaved(const float* in, int origin, const int* first, const float* weights, int taps, float* out,
                       int width) {
    for (int x = 0; x < width; ++x) {
        const float* src = in + std::size_t(first[x] - origin) * 16;
        const float* w = weights + std::size_t(x) * std::size_t(taps);
        float sum[16] = {};
        for (int k = 0; k < taps; ++k) {
            for (int j = 0; j < 16; ++j) {
                sum[j] += w[k] * src[k * 16 + j];
            }
        }
        std::memcpy(out + std::size_t(x) * 16, sum, sizeof sum);
    }
}

#else

// The interleaved layout is read and written with vectors of up to four
// pixels (16 floats): one vector then holds at most one pixel of all four rows.
using InterleavedTag = hn::CappedTag<float, 16>;

template <class D>
void interleave_rows(D d, const float* const* rows, float* out, int pixels) {
    constexpr int n = int(hn::MaxLanes(d));
    static_assert(n == 4 || n == 8 || n == 16);
    constexpr int step = n / 4;
    int x = 0;
    for (; x + step <= pixels; x += step) {
        store_four_rows(d, hn::LoadU(d, rows[0] + x * 4), hn::LoadU(d, rows[1] + x * 4), hn::LoadU(d, rows[2] + x * 4),
                        hn::LoadU(d, rows[3] + x * 4), out, x * 4);
    }
    interleave_pixels(rows, out, x, pixels);
}

template <class D>
void deinterleave_rows(D d, const float* in, float* const* rows, int pixels) {
    constexpr int n = int(hn::MaxLanes(d));
    constexpr int step = n / 4;
    int x = 0;
    for (; x + step <= pixels; x += step) {
        const float* from = in + x * 16;
        if constexpr (n == 16) {
            auto v0 = hn::LoadU(d, from);
            auto v1 = hn::LoadU(d, from + 16);
            auto v2 = hn::LoadU(d, from + 32);
            auto v3 = hn::LoadU(d, from + 48);
            transpose_pixels(d, v0, v1, v2, v3);
            hn::StoreU(v0, d, rows[0] + x * 4);
            hn::StoreU(v1, d, rows[1] + x * 4);
            hn::StoreU(v2, d, rows[2] + x * 4);
            hn::StoreU(v3, d, rows[3] + x * 4);
        } else if constexpr (n == 8) {
            // Rows 0 and 1 of the first pixel, rows 2 and 3; then the second's.
            const auto low0 = hn::LoadU(d, from);
            const auto high0 = hn::LoadU(d, from + 8);
            const auto low1 = hn::LoadU(d, from + 16);
            const auto high1 = hn::LoadU(d, from + 24);
            hn::StoreU(hn::ConcatLowerLower(d, low1, low0), d, rows[0] + x * 4);
            hn::StoreU(hn::ConcatUpperUpper(d, low1, low0), d, rows[1] + x * 4);
            hn::StoreU(hn::ConcatLowerLower(d, high1, high0), d, rows[2] + x * 4);
            hn::StoreU(hn::ConcatUpperUpper(d, high1, high0), d, rows[3] + x * 4);
        } else {
            for (int r = 0; r < 4; ++r) {
                hn::StoreU(hn::LoadU(d, from + r * 4), d, rows[r] + x * 4);
            }
        }
    }
    deinterleave_pixels(in, rows, x, pixels);
}

void InterleaveRows(const float* const* rows, float* out, int pixels) {
    interleave_rows(InterleavedTag(), rows, out, pixels);
}

void DeinterleaveRows(const float* in, float* const* rows, int pixels) {
    deinterleave_rows(InterleavedTag(), in, rows, pixels);
}

// kOutputs target pixels at once, each a chain of multiply-adds over its taps,
// so that four chains in all keep the adders busy. Every lane adds its
// products in the order of the taps, whatever the width of the vectors.
template <int kOutputs, class D>
HWY_INLINE void filter_pixels(D d, const float* in, int origin, const int* first, const float* weights, int taps,
                              float* out, int x) {
    constexpr int n = int(hn::MaxLanes(d));
    constexpr int parts = 16 / n;
    const float* src[kOutputs];
    const float* w[kOutputs];
    hn::Vec<D> sum[kOutputs][parts];
    for (int q = 0; q < kOutputs; ++q) {
        src[q] = in + std::size_t(first[x + q] - origin) * 16;
        w[q] = weights + std::size_t(x + q) * std::size_t(taps);
        for (int p = 0; p < parts; ++p) {
            sum[q][p] = hn::Zero(d);
        }
    }
    for (int k = 0; k < taps; ++k) {
        for (int q = 0; q < kOutputs; ++q) {
            const auto wk = hn::Set(d, w[q][k]);
            for (int p = 0; p < parts; ++p) {
                sum[q][p] = hn::MulAdd(wk, hn::LoadU(d, src[q] + k * 16 + p * n), sum[q][p]);
            }
        }
    }
    for (int q = 0; q < kOutputs; ++q) {
        for (int p = 0; p < parts; ++p) {
            hn::StoreU(sum[q][p], d, out + std::size_t(x + q) * 16 + std::size_t(p * n));
        }
    }
}

void FilterInterleaved(const float* in, int origin, const int* first, const float* weights, int taps, float* out,
                       int width) {
    const InterleavedTag d;
    constexpr int together = int(hn::MaxLanes(d)) / 4;
    int x = 0;
    for (; x + together <= width; x += together) {
        filter_pixels<together>(d, in, origin, first, weights, taps, out, x);
    }
    for (; x < width; ++x) {
        filter_pixels<1>(d, in, origin, first, weights, taps, out, x);
    }
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(InterleaveRows);
HWY_EXPORT(DeinterleaveRows);
HWY_EXPORT(FilterInterleaved);

void interleave_rows(const float* const* rows, float* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(InterleaveRows)(rows, out, pixels);
}

void deinterleave_rows(const float* in, float* const* rows, int pixels) {
    HWY_DYNAMIC_DISPATCH(DeinterleaveRows)(in, rows, pixels);
}

void filter_interleaved(const float* in, int origin, const int* first, const float* weights, int taps, float* out,
                        int width) {
    HWY_DYNAMIC_DISPATCH(FilterInterleaved)(in, origin, first, weights, taps, out, width);
}

}  // namespace cobble
#endif
