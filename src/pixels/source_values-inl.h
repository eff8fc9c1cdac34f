// Straight RGBA bytes as the resampler reads them, for every instruction set
// Highway targets: the one place where source pixels become values
// (fixed_point.h), premultiplied as they are read, so that no premultiplied
// copy of a source picture is ever made. Included by the kernels that read
// source rows.

// Include guard that toggles for each target, as Highway's foreach_target
// includes its users once per target.
#if defined(COBBLE_PIXELS_SOURCE_VALUES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef COBBLE_PIXELS_SOURCE_VALUES_INL_H_
#undef COBBLE_PIXELS_SOURCE_VALUES_INL_H_
#else
#define COBBLE_PIXELS_SOURCE_VALUES_INL_H_
#endif

#include <cstdint>

#include "hwy/highway.h"
#include "pixels/fixed_point.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Value i of a row of straight RGBA bytes: colour times alpha, alpha times
// 255, less value_offset. Both products fit 16 bits unsigned; flipping the
// top bit subtracts the offset.
HWY_INLINE std::int16_t source_value(const std::uint8_t* row, int i) {
    const std::uint8_t* pixel = row + (i & ~3);
    const unsigned factor = (i & 3) == 3 ? 255u : pixel[3];
    return std::int16_t(std::uint16_t((row[i] * factor) ^ 0x8000u));
}

#if HWY_TARGET != HWY_SCALAR

// Values i .. i + Lanes(d16) - 1 of a row the same way, i a multiple of 4:
// the bytes widened, each pixel's alpha spread over its colour lanes (each
// 128-bit block holds two whole pixels) and 255 put in its alpha lane.
template <class D16>
HWY_INLINE hn::Vec<D16> source_values(D16 d16, const std::uint8_t* row, int i) {
    const hn::RebindToUnsigned<D16> du16;
    const hn::Rebind<std::uint8_t, D16> d8half;
    const hn::Repartition<std::uint8_t, D16> d8;
    alignas(16) static constexpr std::uint8_t spread_alpha[16] = {6,  0x80, 6,  0x80, 6,  0x80, 0x80, 0x80,
                                                                  14, 0x80, 14, 0x80, 14, 0x80, 0x80, 0x80};
    alignas(16) static constexpr std::uint16_t alpha_factor[8] = {0, 0, 0, 255, 0, 0, 0, 255};
    const auto v = hn::PromoteTo(du16, hn::LoadU(d8half, row + i));
    const auto alpha = hn::BitCast(du16, hn::TableLookupBytesOr0(hn::BitCast(d8, v), hn::LoadDup128(d8, spread_alpha)));
    const auto factor = hn::Or(alpha, hn::LoadDup128(du16, alpha_factor));
    return hn::BitCast(d16, hn::Xor(hn::Mul(v, factor), hn::Set(du16, 0x8000)));
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#endif
