// The rows of dividing back out of the resampler, and of premultiplying into
// the display's words.
// Compiled once for each instruction set Highway targets; the entry points at
// the end pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/premultiply_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "pixels/fixed_point.h"
#include "pixels/premultiply_rows.h"
#include "pixels/side_by_side.h"

static_assert(std::endian::native == std::endian::little, "ARGB words are written byte by byte as B, G, R, A");

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
// One pixel at a time: the whole work on a target without vectors, and the
// tails of rows on the others. Vector lanes compute the very same values, bit
// for bit.

// A sum (fixed_point.h) as a float, the sum and the offset apart as the two
// need not fit 32 bits together; times colour_scale, colour c * a (0 to 255 x
// 255), and times alpha_scale, alpha a (0 to 255).
constexpr float colour_scale = per_weight_one;
constexpr float alpha_scale = 1.0f / (float(weight_one) * 255.0f);

float sum_float(std::int32_t sum) { return float(sum) + float(sum_offset); }

std::uint8_t rounded_byte(float v) {
    // Clamped to 0 first, so adding a half and truncating rounds to nearest.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    return std::uint8_t(std::fmin(std::fmax(v, 0.0f), 255.0f) + 0.5f);
}

// Colour is multiplied by the reciprocal of alpha rather than divided by it:
// the vector lanes then need one division for a whole vector of pixels, where
// dividing takes one per pixel and divisions are the slowest vector operation.
void unpremultiply_pixel(const std::int32_t* p, std::uint8_t* out) {
    const float alpha = sum_float(p[3]) * alpha_scale;
    const std::uint8_t a = rounded_byte(alpha);
    if (a == 0) {
        std::memset(out, 0, 4);
        return;
    }
    const float inverse = 1.0f / alpha;
    for (int c = 0; c < 3; ++c) {
        out[c] = rounded_byte(sum_float(p[c]) * colour_scale * inverse);
    }
    out[3] = a;
}

std::uint32_t premultiplied_channel(std::uint32_t c, std::uint32_t a) {
    const std::uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

std::uint32_t premultiply_argb_pixel(const std::uint8_t* p) {
    const std::uint32_t a = p[3];
    return (a << 24) | (premultiplied_channel(p[0], a) << 16) | (premultiplied_channel(p[1], a) << 8) |
           premultiplied_channel(p[2], a);
}

std::uint32_t unpremultiply_argb_pixel(const std::int32_t* p) {
    std::uint8_t straight[4];
    unpremultiply_pixel(p, straight);
    return premultiply_argb_pixel(straight);
}

#if HWY_TARGET == HWY_SCALAR

void UnpremultiplyInterleaved(const std::int32_t* in, int count, std::uint8_t* const* rgba, int pixels) {
    for (int x = 0; x < pixels; ++x) {
        for (int r = 0; r < count; ++r) {
            unpremultiply_pixel(in + side_by_side_pixel(x, r), rgba[r] + x * 4);
        }
    }
}

void UnpremultiplyArgbInterleaved(const std::int32_t* in, int count, std::uint32_t* const* out, int pixels) {
    for (int x = 0; x < pixels; ++x) {
        for (int r = 0; r < count; ++r) {
            out[r][x] = unpremultiply_argb_pixel(in + side_by_side_pixel(x, r));
        }
    }
}

void UnpremultiplyRow(const std::int32_t* in, std::uint8_t* rgba, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        unpremultiply_pixel(in + i * 4, rgba + i * 4);
    }
}

void PremultiplyArgbRow(const std::uint8_t* rgba, std::uint32_t* out, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        out[i] = premultiply_argb_pixel(rgba + i * 4);
    }
}

void UnpremultiplyArgbRow(const std::int32_t* in, std::uint32_t* out, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        out[i] = unpremultiply_argb_pixel(in + i * 4);
    }
}

#else

// Lanes 3, 7, 11, ...: the alpha of each pixel.
template <class D>
hn::Mask<D> alpha_lanes(D d) {
    const hn::RebindToSigned<D> di;
    const auto three = hn::Set(di, 3);
    return hn::RebindMask(d, hn::Eq(hn::And(hn::Iota(di, 0), three), three));
}

// Sums back to straight channels, as unpremultiply_pixel() computes them, n pixels (four vectors) at a time, each
// channel in a vector of its own: one division serves the n pixels, and no lane waits on another pixel's alpha. pack(r,
// g, b, a), given floats holding whole numbers 0 to 255, returns the n pixels' words, which are stored at `out`. A
// row's last pixels, fewer than n, go through the same lanes from a copy padded with transparent pixels, so every pixel
// of the row is computed alike.
template <class DF, class Pack>
HWY_INLINE hn::Vec<hn::RebindToUnsigned<DF>> straight_block(DF df, const std::int32_t* from, const Pack& pack) {
    const hn::RebindToSigned<DF> di;
    const int n = int(hn::Lanes(df));
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    const auto top = hn::Set(df, 255.0f);
    const auto half = hn::Set(df, 0.5f);
    const auto rounded = [&](hn::Vec<DF> x) { return hn::Floor(hn::Add(hn::Min(hn::Max(x, zero), top), half)); };
    const auto load = [&](int j) {
        return hn::Add(hn::ConvertTo(df, hn::LoadU(di, from + j * n)), hn::Set(df, float(sum_offset)));
    };
    const auto v0 = load(0);
    const auto v1 = load(1);
    const auto v2 = load(2);
    const auto v3 = load(3);
    // Even lanes hold R and B, odd ones G and A; again, and each is alone.
    const auto even_low = hn::ConcatEven(df, v1, v0);
    const auto even_high = hn::ConcatEven(df, v3, v2);
    const auto odd_low = hn::ConcatOdd(df, v1, v0);
    const auto odd_high = hn::ConcatOdd(df, v3, v2);
    const auto alpha = hn::Mul(hn::ConcatOdd(df, odd_high, odd_low), hn::Set(df, alpha_scale));
    const auto inverse = hn::Div(one, alpha);
    const auto a = rounded(alpha);
    const auto shown = hn::Gt(a, zero);
    const auto channel = [&](hn::Vec<DF> c) {
        return hn::IfThenElseZero(shown, rounded(hn::Mul(hn::Mul(c, hn::Set(df, colour_scale)), inverse)));
    };
    return pack(channel(hn::ConcatEven(df, even_high, even_low)), channel(hn::ConcatEven(df, odd_high, odd_low)),
                channel(hn::ConcatOdd(df, even_high, even_low)), a);
}

template <class DF, class Pack>
void straight_words(DF df, const std::int32_t* in, std::uint32_t* out, int pixels, const Pack& pack) {
    const hn::RebindToUnsigned<DF> du;
    const int n = int(hn::Lanes(df));
    int p = 0;
    for (; p + n <= pixels; p += n) {
        hn::StoreU(straight_block(df, in + p * 4, pack), du, out + p);
    }
    if (p < pixels) {
        alignas(64) std::int32_t rest[4 * hn::MaxLanes(df)] = {};
        alignas(64) std::uint32_t words[hn::MaxLanes(df)];
        std::memcpy(rest, in + p * 4, std::size_t(pixels - p) * 4 * sizeof(std::int32_t));
        hn::Store(straight_block(df, rest, pack), du, words);
        std::memcpy(out + p, words, std::size_t(pixels - p) * sizeof(std::uint32_t));
    }
}

// straight_words() of `count` interleaved rows: each block of words holds
// n / 4 pixels of the four rows, which are dealt out to their rows.
template <class DF, class Pack>
void straight_words_interleaved(DF df, const std::int32_t* in, int count, std::uint32_t* const* out, int pixels,
                                const Pack& pack) {
    const hn::RebindToUnsigned<DF> du;
    constexpr int n = int(hn::MaxLanes(df));
    constexpr int step = n / 4;
    alignas(64) std::int32_t order[n];
    for (int j = 0; j < n; ++j) {
        order[j] = (j % step) * 4 + j / step;
    }
    const auto by_row = hn::SetTableIndices(du, order);
    alignas(64) std::uint32_t words[n];
    const auto deal = [&](const std::int32_t* from) {
        hn::Store(hn::TableLookupLanes(straight_block(df, from, pack), by_row), du, words);
    };
    int x = 0;
    for (; x + step <= pixels; x += step) {
        deal(in + x * 16);
        for (int r = 0; r < count; ++r) {
            std::memcpy(out[r] + x, words + r * step, step * sizeof(std::uint32_t));
        }
    }
    if (x < pixels) {
        alignas(64) std::int32_t rest[4 * n] = {};
        std::memcpy(rest, in + x * 16, std::size_t(pixels - x) * 16 * sizeof(std::int32_t));
        deal(rest);
        for (int r = 0; r < count; ++r) {
            std::memcpy(out[r] + x, words + r * step, std::size_t(pixels - x) * sizeof(std::uint32_t));
        }
    }
}

// Four channels of whole numbers 0 to 255 into 32-bit words, `first` in the
// lowest byte. Adding 2^23 puts a float's whole number in its lowest byte,
// under exponent bits that the shifts push out; only `first` needs a mask.
template <class DF>
hn::Vec<hn::RebindToUnsigned<DF>> packed_words(DF df, hn::Vec<DF> first, hn::Vec<DF> second, hn::Vec<DF> third,
                                               hn::Vec<DF> fourth) {
    const hn::RebindToUnsigned<DF> du;
    const auto word = [&](hn::Vec<DF> c) { return hn::BitCast(du, hn::Add(c, hn::Set(df, 8388608.0f))); };
    return hn::Or(hn::Or(hn::And(word(first), hn::Set(du, 0xFFu)), hn::ShiftLeft<8>(word(second))),
                  hn::Or(hn::ShiftLeft<16>(word(third)), hn::ShiftLeft<24>(word(fourth))));
}

// Packs straight channels as premultiplied 0xAARRGGBB words: c * a / 255
// rounded is (c * a + 128) * 257 / 65536 rounded down for every c and a up to
// 255, and floats hold all of it exactly.
template <class DF>
auto argb_packer(DF df) {
    return [df](auto r, auto g, auto b, auto a) {
        const auto bias = hn::Set(df, 128.0f);
        const auto by_255 = hn::Set(df, 257.0f / 65536.0f);
        const auto times_alpha = [&](auto c) { return hn::Floor(hn::Mul(hn::MulAdd(c, a, bias), by_255)); };
        return packed_words(df, times_alpha(b), times_alpha(g), times_alpha(r), a);
    };
}

template <class DF>
auto rgba_packer(DF df) {
    return [df](auto r, auto g, auto b, auto a) { return packed_words(df, r, g, b, a); };
}

void UnpremultiplyRow(const std::int32_t* in, std::uint8_t* rgba, int pixels) {
    const hn::ScalableTag<float> df;
    straight_words(df, in, reinterpret_cast<std::uint32_t*>(rgba), pixels, rgba_packer(df));
}

void UnpremultiplyArgbRow(const std::int32_t* in, std::uint32_t* out, int pixels) {
    const hn::ScalableTag<float> df;
    straight_words(df, in, out, pixels, argb_packer(df));
}

void UnpremultiplyInterleaved(const std::int32_t* in, int count, std::uint8_t* const* rgba, int pixels) {
    const hn::ScalableTag<float> df;
    std::uint32_t* rows[4];  // of the four rows side by side
    for (int r = 0; r < count; ++r) {
        rows[r] = reinterpret_cast<std::uint32_t*>(rgba[r]);
    }
    straight_words_interleaved(df, in, count, rows, pixels, rgba_packer(df));
}

void UnpremultiplyArgbInterleaved(const std::int32_t* in, int count, std::uint32_t* const* out, int pixels) {
    const hn::ScalableTag<float> df;
    straight_words_interleaved(df, in, count, out, pixels, argb_packer(df));
}

void PremultiplyArgbRow(const std::uint8_t* rgba, std::uint32_t* out, int pixels) {
    const hn::ScalableTag<std::uint16_t> d16;
    const hn::RebindToSigned<decltype(d16)> di16;
    const hn::Repartition<std::uint8_t, decltype(d16)> d8;
    const hn::Rebind<std::uint8_t, decltype(d16)> d8half;
    const int n = int(hn::Lanes(d16));
    // Per 16-byte block of two pixels in 16-bit lanes: R and B swapped for
    // the B, G, R, A byte order of the words, and each pixel's alpha.
    alignas(16) static constexpr std::uint8_t swap_rb[16] = {4, 5, 2, 3, 0, 1, 6, 7, 12, 13, 10, 11, 8, 9, 14, 15};
    alignas(16) static constexpr std::uint8_t spread_alpha[16] = {6,  7,  6,  7,  6,  7,  6,  7,
                                                                  14, 15, 14, 15, 14, 15, 14, 15};
    const auto swap = hn::LoadDup128(d8, swap_rb);
    const auto spread = hn::LoadDup128(d8, spread_alpha);
    const auto alpha = alpha_lanes(d16);
    const auto full = hn::Set(d16, 255);
    const auto bias = hn::Set(d16, 128);
    auto* bytes = reinterpret_cast<std::uint8_t*>(out);
    const int count = pixels * 4;
    int i = 0;
    for (; i + n <= count; i += n) {
        const auto v = hn::BitCast(d8, hn::PromoteTo(d16, hn::LoadU(d8half, rgba + i)));
        const auto c = hn::BitCast(d16, hn::TableLookupBytes(v, swap));
        const auto a = hn::IfThenElse(alpha, full, hn::BitCast(d16, hn::TableLookupBytes(v, spread)));
        const auto t = hn::Add(hn::Mul(c, a), bias);
        const auto p = hn::ShiftRight<8>(hn::Add(t, hn::ShiftRight<8>(t)));
        hn::StoreU(hn::DemoteTo(d8half, hn::BitCast(di16, p)), d8half, bytes + i);
    }
    for (; i < count; i += 4) {
        out[i / 4] = premultiply_argb_pixel(rgba + i);
    }
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(UnpremultiplyInterleaved);
HWY_EXPORT(UnpremultiplyArgbInterleaved);
HWY_EXPORT(UnpremultiplyRow);
HWY_EXPORT(PremultiplyArgbRow);
HWY_EXPORT(UnpremultiplyArgbRow);

void unpremultiply_interleaved(const std::int32_t* in, int count, std::uint8_t* const* rgba, int pixels) {
    HWY_DYNAMIC_DISPATCH(UnpremultiplyInterleaved)(in, count, rgba, pixels);
}

void unpremultiply_argb_interleaved(const std::int32_t* in, int count, std::uint32_t* const* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(UnpremultiplyArgbInterleaved)(in, count, out, pixels);
}

void unpremultiply_row(const std::int32_t* in, std::uint8_t* rgba, int pixels) {
    HWY_DYNAMIC_DISPATCH(UnpremultiplyRow)(in, rgba, pixels);
}

void premultiply_argb_row(const std::uint8_t* rgba, std::uint32_t* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(PremultiplyArgbRow)(rgba, out, pixels);
}

void unpremultiply_argb_row(const std::int32_t* in, std::uint32_t* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(UnpremultiplyArgbRow)(in, out, pixels);
}

}  // namespace cobble
#endif
