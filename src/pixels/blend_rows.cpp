// The rows of a blend. Compiled once for each instruction set Highway
// targets; the entry point at the end picks the best one the processor
// supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/blend_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/blend_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

std::uint32_t blended_pixel(std::uint32_t over, std::uint32_t under) {
    const std::uint32_t keep = 255 - (over >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t u = (under >> shift) & 0xff;
        const std::uint32_t o = (over >> shift) & 0xff;
        out |= (o + (u * keep + 127) / 255) << shift;
    }
    return out;
}

#if HWY_TARGET == HWY_SCALAR

void BlendOverRows(const std::uint32_t* over, const std::uint32_t* under, std::uint32_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out[i] = blended_pixel(over[i], under[i]);
}

#else

// In 16-bit lanes: the product is at most 255 * 255 + 127, and x / 255
// rounded down is (x * 0x8081) >> 23 for every 16-bit x.
void BlendOverRows(const std::uint32_t* over, const std::uint32_t* under, std::uint32_t* out, std::size_t count) {
    const hn::ScalableTag<std::uint16_t> d16;
    const hn::RebindToSigned<decltype(d16)> di16;
    const hn::Repartition<std::uint8_t, decltype(d16)> d8;
    const hn::Rebind<std::uint8_t, decltype(d16)> d8half;
    // Pixels per vector of 16-bit lanes: four lanes a pixel.
    const std::size_t n = hn::Lanes(d16) / 4;
    // Per 16-byte block of two pixels in 16-bit lanes: each pixel's alpha in
    // its four lanes (the byte of alpha is the fourth of each pixel).
    alignas(16) static constexpr std::uint8_t spread_alpha[16] = {6,  7,  6,  7,  6,  7,  6,  7,
                                                                  14, 15, 14, 15, 14, 15, 14, 15};
    const auto spread = hn::LoadDup128(d8, spread_alpha);
    const auto full = hn::Set(d16, 255);
    const auto bias = hn::Set(d16, 127);
    const auto by_255 = hn::Set(d16, 0x8081);
    std::size_t i = 0;
    for (; i + n <= count; i += n) {
        const auto* o8 = reinterpret_cast<const std::uint8_t*>(over + i);
        const auto* u8 = reinterpret_cast<const std::uint8_t*>(under + i);
        const auto o = hn::PromoteTo(d16, hn::LoadU(d8half, o8));
        const auto u = hn::PromoteTo(d16, hn::LoadU(d8half, u8));
        const auto a = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8, o), spread));
        const auto kept = hn::ShiftRight<7>(hn::MulHigh(hn::Add(hn::Mul(u, hn::Sub(full, a)), bias), by_255));
        hn::StoreU(hn::DemoteTo(d8half, hn::BitCast(di16, hn::Add(o, kept))), d8half,
                   reinterpret_cast<std::uint8_t*>(out + i));
    }
    for (; i < count; ++i) out[i] = blended_pixel(over[i], under[i]);
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(BlendOverRows);

void blend_over_rows(const std::uint32_t* over, std::uint32_t* under, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(BlendOverRows)(over, under, under, count);
}

void blend_over_rows(const std::uint32_t* over, const std::uint32_t* under, std::uint32_t* out, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(BlendOverRows)(over, under, out, count);
}

}  // namespace cobble
#endif
