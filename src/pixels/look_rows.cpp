// The pixels of a look. Compiled once for each instruction set Highway
// targets; the entry point at the end picks the best one the processor
// supports.
//
// A vector of bytes at a time: the fill in 16-bit lanes, half the vector at
// once, and the table in bytes. Highway looks up 16 entries at a time
// (TableLookupBytes, a byte shuffle within each 128-bit block), so the
// 256-entry table is 16 slices of 16: each byte is looked up in every slice
// by its low four bits and keeps the entry of the slice its high four bits
// name. A single brightness step is cheaper by its arithmetic
// (brightness_rows.h), after the fill when there is one.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/look_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/look_rows.h"

#include <algorithm>
#include <optional>

#include "pixels/brightness_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void fill_pixel(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* flat) {
    const unsigned m = in[3];
    for (int c = 0; c < 4; ++c) out[c] = std::uint8_t((in[c] * (255 - m) + flat[c] * m + 127) / 255);
}

void map_pixel(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* table) {
    out[0] = table[in[0]];
    out[1] = table[in[1]];
    out[2] = table[in[2]];
    out[3] = in[3];
}

#if HWY_TARGET == HWY_SCALAR

void FillPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels, const std::uint8_t* flat) {
    for (std::size_t i = 0; i < pixels * 4; i += 4) fill_pixel(in + i, out + i, flat);
}

void MapPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels, const std::uint8_t* table) {
    for (std::size_t i = 0; i < pixels * 4; i += 4) map_pixel(in + i, out + i, table);
}

#else

using D8 = hn::ScalableTag<std::uint8_t>;
using DHalf = hn::Half<D8>;
using D16 = hn::Rebind<std::uint16_t, DHalf>;

// In 16-bit lanes: the sum is at most 255 * 255 + 127, and x / 255 rounded
// down is (x * 0x8081) >> 23 for every 16-bit x.
void FillPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels, const std::uint8_t* flat) {
    const D8 d8;
    const DHalf half;
    const D16 d16;
    const hn::Repartition<std::uint8_t, D16> d8half;
    // Per 16-byte block of two pixels in 16-bit lanes: each pixel's alpha in
    // its four lanes, and the flat colour.
    alignas(16) static constexpr std::uint8_t spread_alpha[16] = {6,  7,  6,  7,  6,  7,  6,  7,
                                                                  14, 15, 14, 15, 14, 15, 14, 15};
    alignas(16)
        const std::uint16_t colour[8] = {flat[0], flat[1], flat[2], flat[3], flat[0], flat[1], flat[2], flat[3]};
    const auto spread = hn::LoadDup128(d8half, spread_alpha);
    const auto f = hn::LoadDup128(d16, colour);
    const auto full = hn::Set(d16, 255);
    const auto bias = hn::Set(d16, 127);
    const auto by_255 = hn::Set(d16, 0x8081);
    const auto fill = [&](hn::Vec<DHalf> bytes) {
        const auto v = hn::PromoteTo(d16, bytes);
        const auto m = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8half, v), spread));
        const auto sum = hn::Add(hn::Add(hn::Mul(v, hn::Sub(full, m)), hn::Mul(f, m)), bias);
        return hn::DemoteTo(half, hn::BitCast(hn::RebindToSigned<D16>(), hn::ShiftRight<7>(hn::MulHigh(sum, by_255))));
    };
    const std::size_t bytes = pixels * 4;
    const std::size_t n = hn::Lanes(d8);
    std::size_t i = 0;
    for (; i + n <= bytes; i += n) {
        const auto v = hn::LoadU(d8, in + i);
        hn::StoreU(hn::Combine(d8, fill(hn::UpperHalf(half, v)), fill(hn::LowerHalf(half, v))), d8, out + i);
    }
    for (; i < bytes; i += 4) fill_pixel(in + i, out + i, flat);
}

void MapPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels, const std::uint8_t* table) {
    const D8 d8;
    alignas(16) static constexpr std::uint8_t alpha_bytes[16] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF,
                                                                 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    const auto alpha = hn::MaskFromVec(hn::LoadDup128(d8, alpha_bytes));
    const auto nibble = hn::Set(d8, 0x0F);
    const std::size_t bytes = pixels * 4;
    const std::size_t n = hn::Lanes(d8);
    std::size_t i = 0;
    for (; i + n <= bytes; i += n) {
        const auto v = hn::LoadU(d8, in + i);
        const auto low = hn::And(v, nibble);
        const auto high = hn::ShiftRight<4>(v);
        auto mapped = hn::TableLookupBytes(hn::LoadDup128(d8, table), low);
        for (int k = 1; k < 16; ++k) {
            mapped = hn::IfThenElse(hn::Eq(high, hn::Set(d8, std::uint8_t(k))),
                                    hn::TableLookupBytes(hn::LoadDup128(d8, table + 16 * k), low), mapped);
        }
        hn::StoreU(hn::IfThenElse(alpha, v, mapped), d8, out + i);
    }
    for (; i < bytes; i += 4) map_pixel(in + i, out + i, table);
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(FillPixels);
HWY_EXPORT(MapPixels);

void look_rows(const Look& look, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    const Color fill = look.fill.value_or(Color{});
    const std::uint8_t flat[4] = {fill.r, fill.g, fill.b, fill.a};
    const std::optional<unsigned> tenths = look.map.single_step();
    // A chunk at a time, so that the table reads the filled pixels while
    // they are in cache.
    constexpr std::size_t chunk = 1024;
    const std::uint8_t* from = in;
    for (std::size_t done = 0; done < pixels; done += chunk) {
        const std::size_t n = std::min(chunk, pixels - done);
        const std::size_t at = done * 4;
        if (look.fill) {
            HWY_DYNAMIC_DISPATCH(FillPixels)(in + at, out + at, n, flat);
            from = out;
        }
        if (tenths)
            brighten_tenths(from + at, out + at, n * 4, *tenths);
        else if (!look.map.identity())
            HWY_DYNAMIC_DISPATCH(MapPixels)(from + at, out + at, n, look.map.table());
        else if (from != out)
            std::copy_n(from + at, n * 4, out + at);
    }
}

}  // namespace cobble
#endif
