// The pixels of a look. Compiled once for each instruction set Highway
// targets; the entry point at the end picks the best one the processor
// supports.
//
// A vector of bytes at a time: the fill in 16-bit lanes, half the vector at
// once, and the table in bytes. Highway looks up 16 entries at a time
// (TableLookupBytes, a byte shuffle within each 128-bit block), so the
// 256-entry table is 16 slices of 16: each byte is looked up in every slice
// by its low four bits and keeps the entry of the slice its high four bits
// name.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/look_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/look_rows.h"

#include <algorithm>
#include <array>

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The fill's colour as bytes, zero without one.
std::array<std::uint8_t, 4> flat_of(const Look& look) {
    const Color c = look.fill.value_or(Color{});
    return {c.r, c.g, c.b, c.a};
}

// One pixel, with the fill `flat` when it is not null.
void look_pixel(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* flat, const std::uint8_t* table) {
    std::uint8_t v[4] = {in[0], in[1], in[2], in[3]};
    if (flat) {
        const unsigned m = v[3];
        for (int c = 0; c < 4; ++c) v[c] = std::uint8_t((v[c] * (255 - m) + flat[c] * m + 127) / 255);
    }
    out[0] = table[v[0]];
    out[1] = table[v[1]];
    out[2] = table[v[2]];
    out[3] = v[3];
}

#if HWY_TARGET == HWY_SCALAR

void LookRows(const Look& look, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    const std::array<std::uint8_t, 4> flat = flat_of(look);
    for (std::size_t i = 0; i < pixels * 4; i += 4)
        look_pixel(in + i, out + i, look.fill ? flat.data() : nullptr, look.map.table());
}

#else

using D8 = hn::ScalableTag<std::uint8_t>;
using DHalf = hn::Half<D8>;
using D16 = hn::Rebind<std::uint16_t, DHalf>;
using V8 = hn::Vec<D8>;

// The fill in 16-bit lanes: the sum is at most 255 * 255 + 127, and x / 255
// rounded down is (x * 0x8081) >> 23 for every 16-bit x.
class Fill {
public:
    explicit Fill(const std::uint8_t flat[4]) {
        // Per 16-byte block of two pixels in 16-bit lanes: each pixel's alpha
        // in its four lanes, and the flat colour.
        alignas(16) static constexpr std::uint8_t spread_alpha[16] = {6,  7,  6,  7,  6,  7,  6,  7,
                                                                      14, 15, 14, 15, 14, 15, 14, 15};
        alignas(16)
            const std::uint16_t colour[8] = {flat[0], flat[1], flat[2], flat[3], flat[0], flat[1], flat[2], flat[3]};
        spread_ = hn::LoadDup128(hn::Repartition<std::uint8_t, D16>(), spread_alpha);
        colour_ = hn::LoadDup128(D16(), colour);
    }

    V8 operator()(V8 v) const {
        const D8 d8;
        const DHalf half;
        return hn::Combine(d8, half_of(hn::UpperHalf(half, v)), half_of(hn::LowerHalf(half, v)));
    }

private:
    hn::Vec<DHalf> half_of(hn::Vec<DHalf> bytes) const {
        const D16 d16;
        const hn::Repartition<std::uint8_t, D16> d8;
        const auto v = hn::PromoteTo(d16, bytes);
        const auto m = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8, v), spread_));
        const auto sum =
            hn::Add(hn::Add(hn::Mul(v, hn::Sub(hn::Set(d16, 255), m)), hn::Mul(colour_, m)), hn::Set(d16, 127));
        const auto result = hn::ShiftRight<7>(hn::MulHigh(sum, hn::Set(d16, 0x8081)));
        return hn::DemoteTo(DHalf(), hn::BitCast(hn::RebindToSigned<D16>(), result));
    }

    hn::Vec<hn::Repartition<std::uint8_t, D16>> spread_;
    hn::Vec<D16> colour_;
};

// Every byte of a vector through a 256-entry table.
V8 look_up(const std::uint8_t* table, V8 v) {
    const D8 d8;
    const V8 low = hn::And(v, hn::Set(d8, 0x0F));
    const V8 high = hn::ShiftRight<4>(v);
    V8 result = hn::TableLookupBytes(hn::LoadDup128(d8, table), low);
    for (int k = 1; k < 16; ++k) {
        result = hn::IfThenElse(hn::Eq(high, hn::Set(d8, std::uint8_t(k))),
                                hn::TableLookupBytes(hn::LoadDup128(d8, table + 16 * k), low), result);
    }
    return result;
}

template <bool filled, bool mapped>
void look_vectors(const Look& look, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    const D8 d8;
    const std::array<std::uint8_t, 4> flat = flat_of(look);
    const Fill fill(flat.data());
    const std::uint8_t* table = look.map.table();
    alignas(16) static constexpr std::uint8_t alpha_bytes[16] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF,
                                                                 0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
    const auto alpha = hn::MaskFromVec(hn::LoadDup128(d8, alpha_bytes));
    const std::size_t bytes = pixels * 4;
    const std::size_t n = hn::Lanes(d8);
    std::size_t i = 0;
    for (; i + n <= bytes; i += n) {
        V8 v = hn::LoadU(d8, in + i);
        if constexpr (filled) v = fill(v);
        if constexpr (mapped) v = hn::IfThenElse(alpha, v, look_up(table, v));
        hn::StoreU(v, d8, out + i);
    }
    for (; i < bytes; i += 4) look_pixel(in + i, out + i, filled ? flat.data() : nullptr, table);
}

void LookRows(const Look& look, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    const bool mapped = !look.map.identity();
    if (look.fill) {
        if (mapped)
            look_vectors<true, true>(look, in, out, pixels);
        else
            look_vectors<true, false>(look, in, out, pixels);
    } else if (mapped) {
        look_vectors<false, true>(look, in, out, pixels);
    } else if (in != out) {
        std::copy_n(in, pixels * 4, out);
    }
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(LookRows);

void look_rows(const Look& look, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    HWY_DYNAMIC_DISPATCH(LookRows)(look, in, out, pixels);
}

}  // namespace cobble
#endif
