// A part's look (look.h) applied to a vector of straight RGBA bytes, for every
// instruction set Highway targets: included by the kernels that read source
// pixels through a look.
//
// The fill in 16-bit lanes, the even and odd bytes apart. Up to
// max_arithmetic_steps brightness steps by their arithmetic, one after the
// other, also in 16-bit lanes; any other table in bytes:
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

#include <algorithm>
#include <cstddef>
#include <cstdint>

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

// The look's constants in vector lanes, made once for a run of vectors. The
// fill and the step work in 16-bit lanes on the even bytes of a pixel (R and
// B) and its odd bytes (G and A) apart, each in the lanes where it lies, so
// that no value crosses a 128-bit block on its way.
struct LookLanes {
    using D16 = hn::Repartition<std::uint16_t, LookD8>;
    using D32 = hn::Repartition<std::uint32_t, LookD8>;

    explicit LookLanes(const Look& look)
        : filled(look.fill.has_value()),
          steps(look.map.identity() ? 0 : int(look.map.arithmetic_steps().size())),
          mapped(!look.map.identity() && steps == 0),
          table(look.map.table()) {
        const Color c = look.fill.value_or(Color{});
        // Per pixel, its two 16-bit lanes: the fill's colour and each step's
        // factor for the even bytes and the odd ones (alpha is stepped by ten
        // tenths: itself).
        alignas(16) const std::uint16_t even_colour[8] = {c.r, c.b, c.r, c.b, c.r, c.b, c.r, c.b};
        alignas(16) const std::uint16_t odd_colour[8] = {c.g, c.a, c.g, c.a, c.g, c.a, c.g, c.a};
        alignas(16) static constexpr std::uint8_t alpha_bytes[16] = {0, 0, 0, 0xFF, 0, 0, 0, 0xFF,
                                                                     0, 0, 0, 0xFF, 0, 0, 0, 0xFF};
        even_fill = hn::LoadDup128(D16(), even_colour);
        odd_fill = hn::LoadDup128(D16(), odd_colour);
        for (int k = 0; k < steps; ++k) {
            const auto t = std::uint16_t(look.map.arithmetic_steps()[std::size_t(k)]);
            alignas(16) const std::uint16_t odd_factor[8] = {t, 10, t, 10, t, 10, t, 10};
            even_step[k] = hn::Set(D16(), t);
            odd_step[k] = hn::LoadDup128(D16(), odd_factor);
        }
        alpha = hn::LoadDup128(LookD8(), alpha_bytes);
    }

    bool filled;
    int steps;    // made by their arithmetic
    bool mapped;  // by the table: more steps than that
    const std::uint8_t* table;
    hn::Vec<D16> even_fill;
    hn::Vec<D16> odd_fill;
    hn::Vec<D16> even_step[max_arithmetic_steps];
    hn::Vec<D16> odd_step[max_arithmetic_steps];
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
        if constexpr (filled || stepped) v = in_words(v);
        if constexpr (mapped) v = look_up(v);
        return v;
    }

private:
    using D16 = LookLanes::D16;
    using V16 = hn::Vec<D16>;

    // The fill and the steps of the even and the odd bytes in 16-bit lanes:
    // the fill's sum is at most 255 * 255 + 127, and x / 255 rounded down is
    // (x * 0x8081) >> 23 for every 16-bit x; the step's product is at most
    // 255 * max_brightness_tenths, below 16384, and each saturates at 255.
    HWY_INLINE V8 in_words(V8 bytes) const {
        const D16 d16;
        const V16 words = hn::BitCast(d16, bytes);
        V16 even = hn::And(words, hn::Set(d16, 0xFF));
        V16 odd = hn::ShiftRight<8>(words);
        if constexpr (filled) {
            // Each pixel's alpha in both of its 16-bit lanes.
            const auto alpha = hn::ShiftRight<24>(hn::BitCast(LookLanes::D32(), bytes));
            const V16 m = hn::BitCast(d16, hn::Or(alpha, hn::ShiftLeft<16>(alpha)));
            const V16 keep = hn::Sub(hn::Set(d16, 255), m);
            const auto fill = [&](V16 v, V16 colour) {
                const V16 sum = hn::Add(hn::Add(hn::Mul(v, keep), hn::Mul(colour, m)), hn::Set(d16, 127));
                return hn::ShiftRight<7>(hn::MulHigh(sum, hn::Set(d16, 0x8081)));
            };
            even = fill(even, lanes_.even_fill);
            odd = fill(odd, lanes_.odd_fill);
        }
        if constexpr (stepped) {
            const V16 tenth = hn::Set(d16, std::uint16_t(tenth_multiplier));
            const V16 most = hn::Set(d16, 255);
            for (int k = 0; k < lanes_.steps; ++k) {
                even = hn::Min(hn::MulHigh(hn::Mul(even, lanes_.even_step[k]), tenth), most);
                odd = hn::Min(hn::MulHigh(hn::Mul(odd, lanes_.odd_step[k]), tenth), most);
            }
        }
        return hn::BitCast(LookD8(), hn::Or(even, hn::ShiftLeft<8>(odd)));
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
        if (lanes.steps)
            body(LookKind<true, true, false>(lanes));
        else if (lanes.mapped)
            body(LookKind<true, false, true>(lanes));
        else
            body(LookKind<true, false, false>(lanes));
    } else if (lanes.steps) {
        body(LookKind<false, true, false>(lanes));
    } else if (lanes.mapped) {
        body(LookKind<false, false, true>(lanes));
    }
}

#endif

// Calls body(span) once, where span(from, to, pixels) puts the `pixels`
// pixels from `from` through the look into `to` (which may be `from`), the
// look's lanes made once for every span.
template <class Body>
HWY_INLINE void with_look_spans(const Look& look, Body body) {
    const auto by_pixel = [&look](const std::uint8_t* from, std::uint8_t* to, std::size_t i, std::size_t bytes) {
        for (; i < bytes; i += 4) look_pixel(look, from + i, to + i);
    };
#if HWY_TARGET == HWY_SCALAR
    body([&](const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) { by_pixel(from, to, 0, pixels * 4); });
#else
    if (look.identity()) {
        body([](const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
            if (from != to) std::copy_n(from, pixels * 4, to);
        });
        return;
    }
    const LookD8 d8;
    const std::size_t n = hn::Lanes(d8);
    if (look.fill && !look.map.identity() && look.map.arithmetic_steps().empty()) {
        // The fill and the table in two passes over runs that stay in the
        // first-level cache: in one, their constants do not fit the
        // registers.
        const LookKind<true, false, false> fill{LookLanes(look)};
        const LookKind<false, false, true> table{LookLanes(look)};
        body([&](const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
            const std::size_t bytes = pixels * 4;
            const std::size_t whole = bytes / n * n;
            constexpr std::size_t run = 4096;  // a multiple of every vector's bytes
            for (std::size_t i = 0; i < whole; i += run) {
                const std::size_t end = std::min(whole, i + run);
                for (std::size_t j = i; j < end; j += n) hn::StoreU(fill(hn::LoadU(d8, from + j)), d8, to + j);
                for (std::size_t j = i; j < end; j += n) hn::StoreU(table(hn::LoadU(d8, to + j)), d8, to + j);
            }
            by_pixel(from, to, whole, bytes);
        });
        return;
    }
    with_look_kind(look, [&](const auto kind) {
        body([&](const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
            const std::size_t bytes = pixels * 4;
            const std::size_t whole = bytes / n * n;
            for (std::size_t i = 0; i < whole; i += n) hn::StoreU(kind(hn::LoadU(d8, from + i)), d8, to + i);
            by_pixel(from, to, whole, bytes);
        });
    });
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#endif  // include guard
