// A part's look (look.h) applied to a vector of straight RGBA bytes, for every
// instruction set Highway targets: included by the kernels that read source
// pixels through a look.
//
// The fill in 16-bit lanes, half the vector at a time. A single brightness
// step by its arithmetic, also in 16-bit lanes; any other table in bytes:
// Highway looks up 16 entries at a time (TableLookupBytes, a byte shuffle
// within each 128-bit block), so the 256-entry table is 16 slices of 16, and
// each byte is looked up in every slice by its low four bits and keeps the
// entry of the slice its high four bits name.

// Include guard that toggles for each target, as Highway's foreach_target
// includes its users once per target.
#if defined(COBBLE_PIXELS_LOOK_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef COBBLE_PIXELS_LOOK_INL_H_
#undef COBBLE_PIXELS_LOOK_INL_H_
#else
#define COBBLE_PIXELS_LOOK_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <optional>

#include "hwy/highway.h"
#include "pixels/look.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// floor(x / 10) is the high half of x * 6554 for every x below 16384: the
// product overshoots x / 10 by x * 6.1e-6 < 0.1, less than the distance from
// any fraction of tenths to the next whole number.
inline constexpr unsigned tenth_multiplier = 6554;

// One pixel through the look, as the vectors make it: for the ends of rows.
HWY_INLINE void look_pixel(const Look& look, const std::uint8_t* in, std::uint8_t* out) {
    std::uint8_t v[4] = {in[0], in[1], in[2], in[3]};
    if (look.fill) {
        const unsigned m = v[3];
        const unsigned flat[4] = {look.fill->r, look.fill->g, look.fill->b, look.fill->a};
        for (int c = 0; c < 4; ++c) v[c] = std::uint8_t((v[c] * (255 - m) + flat[c] * m + 127) / 255);
    }
    for (int c = 0; c < 3; ++c) out[c] = look.map.table()[v[c]];
    out[3] = v[3];
}

#if HWY_TARGET != HWY_SCALAR

using LookD8 = hn::ScalableTag<std::uint8_t>;

// The look's constants in vector lanes, made once for a run of vectors.
struct LookLanes {
    using DHalf = hn::Half<LookD8>;
    using D16 = hn::Rebind<std::uint16_t, DHalf>;
    using D8Wide = hn::Repartition<std::uint8_t, D16>;

    explicit LookLanes(const Look& look)
        : filled(look.fill.has_value()),
          tenths(look.map.single_step()),
          mapped(!look.map.identity() && !tenths),
          table(look.map.table()) {
        const Color c = look.fill.value_or(Color{});
        // Per 16-byte block of two pixels in 16-bit lanes: each pixel's alpha
        // in its four lanes, the flat colour and the step's factors (alpha is
        // stepped by ten tenths: itself).
        alignas(16) static constexpr std::uint8_t spread_alpha[16] = {6,  7,  6,  7,  6,  7,  6,  7,
                                                                      14, 15, 14, 15, 14, 15, 14, 15};
        alignas(16) const std::uint16_t colour_words[8] = {c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a};
        const auto t = std::uint16_t(tenths.value_or(10));
        alignas(16) const std::uint16_t factor_words[8] = {t, t, t, 10, t, t, t, 10};
        alignas(16) static constexpr std::uint8_t alpha_bytes[16] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF,
                                                                     0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
        spread = hn::LoadDup128(D8Wide(), spread_alpha);
        colour = hn::LoadDup128(D16(), colour_words);
        factors = hn::LoadDup128(D16(), factor_words);
        alpha = hn::LoadDup128(LookD8(), alpha_bytes);
    }

    bool filled;
    std::optional<unsigned> tenths;
    bool mapped;  // by the table: more than a single step
    const std::uint8_t* table;
    hn::Vec<D8Wide> spread;
    hn::Vec<D16> colour;
    hn::Vec<D16> factors;
    hn::Vec<LookD8> alpha;
};

// A look whose parts are known at compile time, so that a loop over it tests
// none of them. It holds a copy of the lanes of its own, which no store of
// the loop reaches.
template <bool filled, bool stepped, bool mapped>
class LookKind {
public:
    using V8 = hn::Vec<LookD8>;

    explicit LookKind(const LookLanes& lanes) : lanes_(lanes) {}

    // The 4-byte pixels of `v`, each by itself, through the look.
    HWY_INLINE V8 operator()(V8 v) const {
        const LookD8 d8;
        const LookLanes::DHalf half;
        if constexpr (filled || stepped) {
            v = hn::Combine(d8, in_words(hn::UpperHalf(half, v)), in_words(hn::LowerHalf(half, v)));
        }
        if constexpr (mapped) v = look_up(v);
        return v;
    }

private:
    // The fill and the step of half a vector's bytes in 16-bit lanes: the
    // fill's sum is at most 255 * 255 + 127, and x / 255 rounded down is
    // (x * 0x8081) >> 23 for every 16-bit x; the step saturates at 255.
    HWY_INLINE hn::Vec<LookLanes::DHalf> in_words(hn::Vec<LookLanes::DHalf> bytes) const {
        const LookLanes::D16 d16;
        auto v = hn::PromoteTo(d16, bytes);
        if constexpr (filled) {
            const auto m = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(LookLanes::D8Wide(), v), lanes_.spread));
            const auto sum = hn::Add(hn::Add(hn::Mul(v, hn::Sub(hn::Set(d16, 255), m)), hn::Mul(lanes_.colour, m)),
                                     hn::Set(d16, 127));
            v = hn::ShiftRight<7>(hn::MulHigh(sum, hn::Set(d16, 0x8081)));
        }
        if constexpr (stepped) {
            v = hn::MulHigh(hn::Mul(v, lanes_.factors), hn::Set(d16, std::uint16_t(tenth_multiplier)));
        }
        return hn::DemoteTo(LookLanes::DHalf(), hn::BitCast(hn::RebindToSigned<LookLanes::D16>(), v));
    }

    HWY_INLINE V8 look_up(V8 v) const {
        const LookD8 d8;
        const V8 low = hn::And(v, hn::Set(d8, 0x0F));
        const V8 high = hn::ShiftRight<4>(v);
        V8 mapped_bytes = hn::TableLookupBytes(hn::LoadDup128(d8, lanes_.table), low);
        for (int k = 1; k < 16; ++k) {
            mapped_bytes =
                hn::IfThenElse(hn::Eq(high, hn::Set(d8, std::uint8_t(k))),
                               hn::TableLookupBytes(hn::LoadDup128(d8, lanes_.table + 16 * k), low), mapped_bytes);
        }
        return hn::IfThenElse(hn::MaskFromVec(lanes_.alpha), v, mapped_bytes);
    }

    const LookLanes lanes_;
};

// Calls body(kind) with the LookKind of `look`; not at all for a look that
// changes no pixel.
template <class Body>
HWY_INLINE void with_look_kind(const Look& look, Body body) {
    const LookLanes lanes(look);
    if (lanes.filled) {
        if (lanes.tenths)
            body(LookKind<true, true, false>(lanes));
        else if (lanes.mapped)
            body(LookKind<true, false, true>(lanes));
        else
            body(LookKind<true, false, false>(lanes));
    } else if (lanes.tenths) {
        body(LookKind<false, true, false>(lanes));
    } else if (lanes.mapped) {
        body(LookKind<false, false, true>(lanes));
    }
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#endif  // include guard
