// The rows of a fill. Compiled once for each instruction set Highway
// targets; the entry point at the end picks the best one the processor
// supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/fill_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/fill_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void fill_pixel(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t flat[4]) {
    const unsigned m = in[3];
    for (int c = 0; c < 4; ++c) {
        out[c] = std::uint8_t((in[c] * (255 - m) + flat[c] * m + 127) / 255);
    }
}

#if HWY_TARGET == HWY_SCALAR

void FillSilhouetteRows(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, const std::uint8_t flat[4]) {
    for (std::size_t i = 0; i < bytes; i += 4) fill_pixel(in + i, out + i, flat);
}

#else

// In 16-bit lanes: the sum is at most 255 * 255 + 127, and x / 255 rounded
// down is (x * 0x8081) >> 23 for every 16-bit x.
void FillSilhouetteRows(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, const std::uint8_t flat[4]) {
    const hn::ScalableTag<std::uint16_t> d16;
    const hn::RebindToSigned<decltype(d16)> di16;
    const hn::Repartition<std::uint8_t, decltype(d16)> d8;
    const hn::Rebind<std::uint8_t, decltype(d16)> d8half;
    const std::size_t n = hn::Lanes(d16);
    // Per 16-byte block of two pixels in 16-bit lanes: each pixel's alpha in
    // its four lanes, and the flat colour.
    alignas(16) static constexpr std::uint8_t spread_alpha[16] = {6,  7,  6,  7,  6,  7,  6,  7,
                                                                  14, 15, 14, 15, 14, 15, 14, 15};
    alignas(16)
        const std::uint16_t colour[8] = {flat[0], flat[1], flat[2], flat[3], flat[0], flat[1], flat[2], flat[3]};
    const auto spread = hn::LoadDup128(d8, spread_alpha);
    const auto f = hn::LoadDup128(d16, colour);
    const auto full = hn::Set(d16, 255);
    const auto bias = hn::Set(d16, 127);
    const auto by_255 = hn::Set(d16, 0x8081);
    std::size_t i = 0;
    for (; i + n <= bytes; i += n) {
        const auto v = hn::PromoteTo(d16, hn::LoadU(d8half, in + i));
        const auto m = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8, v), spread));
        const auto sum = hn::Add(hn::Add(hn::Mul(v, hn::Sub(full, m)), hn::Mul(f, m)), bias);
        const auto result = hn::ShiftRight<7>(hn::MulHigh(sum, by_255));
        hn::StoreU(hn::DemoteTo(d8half, hn::BitCast(di16, result)), d8half, out + i);
    }
    for (; i < bytes; i += 4) fill_pixel(in + i, out + i, flat);
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(FillSilhouetteRows);

void fill_silhouette_rows(const std::uint8_t* in, std::uint8_t* out, std::size_t bytes, const std::uint8_t flat[4]) {
    HWY_DYNAMIC_DISPATCH(FillSilhouetteRows)(in, out, bytes, flat);
}

}  // namespace cobble
#endif
