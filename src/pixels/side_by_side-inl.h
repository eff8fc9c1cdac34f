// The four-rows-side-by-side layout (side_by_side.h) in vectors, for every
// instruction set Highway targets: included by the kernels that write it.

// Include guard that toggles for each target, as Highway's foreach_target
// includes its users once per target.
#if defined(COBBLE_PICTURE_SIDE_BY_SIDE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef COBBLE_PICTURE_SIDE_BY_SIDE_INL_H_
#undef COBBLE_PICTURE_SIDE_BY_SIDE_INL_H_
#else
#define COBBLE_PICTURE_SIDE_BY_SIDE_INL_H_
#endif

#include <cstddef>
#include <type_traits>

#include "hwy/highway.h"
#include "pixels/side_by_side.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The four rows' vectors at the same pixels, a, b, c and e, as the vectors of
// those pixels, when a vector holds four pixels: a 4 x 4 transpose of pixels,
// which is its own inverse. Each step picks two pixels from each of two
// vectors.
template <class D>
HWY_INLINE void transpose_pixels(D, hn::Vec<D>& a, hn::Vec<D>& b, hn::Vec<D>& c, hn::Vec<D>& e) {
    const auto pick = [](hn::Vec<D> low, hn::Vec<D> high, auto order) {
        return hn::Vec<D>{_mm512_shuffle_f32x4(low.raw, high.raw, decltype(order)::value)};
    };
    using first_halves = std::integral_constant<int, _MM_SHUFFLE(1, 0, 1, 0)>;
    using second_halves = std::integral_constant<int, _MM_SHUFFLE(3, 2, 3, 2)>;
    using evens = std::integral_constant<int, _MM_SHUFFLE(2, 0, 2, 0)>;
    using odds = std::integral_constant<int, _MM_SHUFFLE(3, 1, 3, 1)>;
    const auto ab_low = pick(a, b, first_halves());    // a0 a1 b0 b1
    const auto ab_high = pick(a, b, second_halves());  // a2 a3 b2 b3
    const auto ce_low = pick(c, e, first_halves());    // c0 c1 e0 e1
    const auto ce_high = pick(c, e, second_halves());  // c2 c3 e2 e3
    a = pick(ab_low, ce_low, evens());
    b = pick(ab_low, ce_low, odds());
    c = pick(ab_high, ce_high, evens());
    e = pick(ab_high, ce_high, odds());
}

// Stores v0 .. v3, floats i .. i + n - 1 of four rows (i a multiple of 4, at
// a pixel's start), side by side at `side`.
template <class D>
HWY_INLINE void store_four_rows(D d, hn::Vec<D> v0, hn::Vec<D> v1, hn::Vec<D> v2, hn::Vec<D> v3, float* side, int i) {
    constexpr int n = int(hn::MaxLanes(d));
#if HWY_TARGET == HWY_SCALAR
    const hn::Vec<D> rows[4] = {v0, v1, v2, v3};
    for (int r = 0; r < 4; ++r) {
        alignas(16) float lanes[n];
        hn::Store(rows[r], d, lanes);
        for (int j = 0; j < n; ++j) {
            side[side_by_side_index(i + j, r)] = lanes[j];
        }
    }
#else
    float* to = side + std::size_t(i) * 4;
    if constexpr (n == 16) {
        transpose_pixels(d, v0, v1, v2, v3);
        hn::StoreU(v0, d, to);
        hn::StoreU(v1, d, to + 16);
        hn::StoreU(v2, d, to + 32);
        hn::StoreU(v3, d, to + 48);
    } else if constexpr (n == 8) {
        hn::StoreU(hn::ConcatLowerLower(d, v1, v0), d, to);
        hn::StoreU(hn::ConcatLowerLower(d, v3, v2), d, to + 8);
        hn::StoreU(hn::ConcatUpperUpper(d, v1, v0), d, to + 16);
        hn::StoreU(hn::ConcatUpperUpper(d, v3, v2), d, to + 24);
    } else {
        static_assert(n == 4);
        hn::StoreU(v0, d, to);
        hn::StoreU(v1, d, to + 4);
        hn::StoreU(v2, d, to + 8);
        hn::StoreU(v3, d, to + 12);
    }
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#endif
