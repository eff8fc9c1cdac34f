// The rows of a brightness step. Compiled once for each instruction set
// Highway targets; the entry point at the end picks the best one the
// processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/brightness_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/brightness_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// floor(x / 10) is the high half of x * 6554 for every x below 16384: the
// product overshoots x / 10 by x * 6.1e-6 < 0.1, less than the distance from
// any fraction of tenths to the next whole number.
constexpr unsigned tenth_multiplier = 6554;

void brighten_pixel(const std::uint8_t* in, std::uint8_t* out, unsigned tenths) {
    for (int c = 0; c < 3; ++c) {
        const unsigned v = (in[c] * tenths * tenth_multiplier) >> 16;
        out[c] = std::uint8_t(v > 255 ? 255 : v);
    }
    out[3] = in[3];
}

#if HWY_TARGET == HWY_SCALAR

void BrightenTenths(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, unsigned tenths) {
    for (std::size_t i = 0; i < bytes; i += 4) brighten_pixel(in + i, out + i, tenths);
}

#else

void BrightenTenths(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, unsigned tenths) {
    const hn::ScalableTag<std::uint8_t> d8;
    const hn::Half<decltype(d8)> dh8;
    const hn::Rebind<std::uint16_t, decltype(dh8)> d16;
    const hn::RebindToSigned<decltype(d16)> di16;
    const std::size_t n = hn::Lanes(d8);
    // Each half of a vector starts at a pixel, so lane i of either holds
    // channel i % 4. Alpha is multiplied by ten tenths: itself.
    const auto three = hn::Set(d16, 3);
    const auto factors = hn::IfThenElse(hn::Eq(hn::And(hn::Iota(d16, 0), three), three), hn::Set(d16, 10),
                                        hn::Set(d16, std::uint16_t(tenths)));
    const auto multiplier = hn::Set(d16, std::uint16_t(tenth_multiplier));
    const auto step = [&](hn::Vec<decltype(dh8)> half) {
        const auto product = hn::Mul(hn::PromoteTo(d16, half), factors);
        return hn::DemoteTo(dh8, hn::BitCast(di16, hn::MulHigh(product, multiplier)));  // saturates at 255
    };
    std::size_t i = 0;
    for (; i + n <= bytes; i += n) {
        const auto v = hn::LoadU(d8, in + i);
        hn::StoreU(hn::Combine(d8, step(hn::UpperHalf(dh8, v)), step(hn::LowerHalf(dh8, v))), d8, out + i);
    }
    for (; i < bytes; i += 4) brighten_pixel(in + i, out + i, tenths);
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(BrightenTenths);

void brighten_tenths(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, unsigned tenths) {
    HWY_DYNAMIC_DISPATCH(BrightenTenths)(in, out, bytes, tenths);
}

}  // namespace cobble
#endif
