// Compiled once for each instruction set Highway targets; the entry points at
// the end pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "picture/row_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "picture/row_kernels.h"

static_assert(std::endian::native == std::endian::little, "ARGB words are written byte by byte as B, G, R, A");

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// One pixel at a time: the whole work on a target without vectors, and the
// tails of rows on the others. Vector lanes compute the very same values, bit
// for bit, except that the filters add their products in another order.

void premultiply_floats_pixel(const std::uint8_t* p, float* out) {
    const float a = p[3];
    out[0] = p[0] * a;
    out[1] = p[1] * a;
    out[2] = p[2] * a;
    out[3] = a;
}

void premultiply_words_pixel(const std::uint8_t* p, std::uint16_t* out) {
    const unsigned a = p[3];
    out[0] = std::uint16_t(p[0] * a);
    out[1] = std::uint16_t(p[1] * a);
    out[2] = std::uint16_t(p[2] * a);
    out[3] = std::uint16_t(a);
}

std::uint8_t rounded_byte(float v) {
    return std::uint8_t(std::fmin(std::fmax(v, 0.0f), 255.0f) + 0.5f);
}

// Colour is multiplied by the reciprocal of alpha rather than divided by it:
// the vector lanes then need one division for a whole vector of pixels, where
// dividing takes one per pixel and divisions are the slowest vector operation.
void unpremultiply_pixel(const float* p, std::uint8_t* out) {
    const std::uint8_t a = rounded_byte(p[3]);
    if (a == 0) {
        std::memset(out, 0, 4);
        return;
    }
    const float inverse = 1.0f / p[3];
    out[0] = rounded_byte(p[0] * inverse);
    out[1] = rounded_byte(p[1] * inverse);
    out[2] = rounded_byte(p[2] * inverse);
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

std::uint32_t unpremultiply_argb_pixel(const float* p) {
    std::uint8_t straight[4];
    unpremultiply_pixel(p, straight);
    return premultiply_argb_pixel(straight);
}

void back_turned_pixel(const std::uint8_t* rows, const Rect& held, const BackTurn& turn, double u, double v_sin,
                       double v_cos, std::uint8_t* out) {
    const double sx = std::floor(turn.cx + (u * turn.cos - v_sin)) - held.left;
    const double sy = std::floor(turn.cy + (u * turn.sin + v_cos)) - held.top;
    if (sx >= 0 && sy >= 0 && sx < held.width && sy < held.height) {
        std::memcpy(out, rows + (std::size_t(sy) * std::size_t(held.width) + std::size_t(sx)) * 4, 4);
    } else {
        std::memset(out, 0, 4);
    }
}

// Four rows of premultiplied floats side by side (see interleave_rows()):
// where float i of row r lies.
std::size_t side_index(int i, int r) {
    return std::size_t(i / 4) * 16 + std::size_t(r * 4 + i % 4);
}

// Pixels from .. pixels - 1 laid side by side one at a time, and back.
void interleave_pixels(const float* const* rows, float* out, int from, int pixels) {
    for (int x = from; x < pixels; ++x) {
        for (int r = 0; r < 4; ++r) {
            std::memcpy(out + (x * 4 + r) * 4, rows[r] + x * 4, 4 * sizeof(float));
        }
    }
}

void deinterleave_pixels(const float* in, float* const* rows, int from, int pixels) {
    for (int x = from; x < pixels; ++x) {
        for (int r = 0; r < 4; ++r) {
            std::memcpy(rows[r] + x * 4, in + (x * 4 + r) * 4, 4 * sizeof(float));
        }
    }
}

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

// Stores v0 .. v3, floats i .. i + n - 1 of four rows (i a multiple of the
// lane count n), side by side at `side`.
template <class D>
HWY_INLINE void store_four_rows(D d, hn::Vec<D> v0, hn::Vec<D> v1, hn::Vec<D> v2, hn::Vec<D> v3, float* side,
                                int i) {
    constexpr int n = int(hn::MaxLanes(d));
#if HWY_TARGET == HWY_SCALAR
    const hn::Vec<D> rows[4] = {v0, v1, v2, v3};
    for (int r = 0; r < 4; ++r) {
        alignas(16) float lanes[n];
        hn::Store(rows[r], d, lanes);
        for (int j = 0; j < n; ++j) {
            side[side_index(i + j, r)] = lanes[j];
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

#if HWY_TARGET == HWY_SCALAR

void PremultiplyFloats(const std::uint8_t* rgba, float* out, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        premultiply_floats_pixel(rgba + i * 4, out + i * 4);
    }
}

void PremultiplyWords(const std::uint8_t* rgba, std::uint16_t* out, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        premultiply_words_pixel(rgba + i * 4, out + i * 4);
    }
}

void InterleaveRows(const float* const* rows, float* out, int pixels) {
    interleave_pixels(rows, out, 0, pixels);
}

void DeinterleaveRows(const float* in, float* const* rows, int pixels) {
    deinterleave_pixels(in, rows, 0, pixels);
}

void FilterInterleaved(const float* in, const int* first, const float* weights, int taps, float* out, int width) {
    for (int x = 0; x < width; ++x) {
        const float* src = in + std::size_t(first[x]) * 16;
        const float* w = weights + std::size_t(x) * std::size_t(taps);
        float sum[16] = {};
        for (int k = 0; k < taps; ++k) {
            for (int j = 0; j < 16; ++j) {
                sum[j] += w[k] * src[k * 16 + j];
            }
        }
        std::memcpy(out + std::size_t(x) * 16, sum, sizeof sum);
    }
}

void UnpremultiplyInterleaved(const float* in, int count, std::uint8_t* const* rgba, int pixels) {
    for (int x = 0; x < pixels; ++x) {
        for (int r = 0; r < count; ++r) {
            unpremultiply_pixel(in + (x * 4 + r) * 4, rgba[r] + x * 4);
        }
    }
}

void UnpremultiplyArgbInterleaved(const float* in, int count, std::uint32_t* const* out, int pixels) {
    for (int x = 0; x < pixels; ++x) {
        for (int r = 0; r < count; ++r) {
            out[r][x] = unpremultiply_argb_pixel(in + (x * 4 + r) * 4);
        }
    }
}

void UnpremultiplyRow(const float* in, std::uint8_t* rgba, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        unpremultiply_pixel(in + i * 4, rgba + i * 4);
    }
}

void PremultiplyArgbRow(const std::uint8_t* rgba, std::uint32_t* out, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        out[i] = premultiply_argb_pixel(rgba + i * 4);
    }
}

void UnpremultiplyArgbRow(const float* in, std::uint32_t* out, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        out[i] = unpremultiply_argb_pixel(in + i * 4);
    }
}

void TurnRow(const std::uint8_t* rows, const Rect& held, const BackTurn& turn, double u0, double v, std::uint8_t* out,
             int count) {
    const double v_sin = v * turn.sin;
    const double v_cos = v * turn.cos;
    for (int k = 0; k < count; ++k) {
        back_turned_pixel(rows, held, turn, u0 + k, v_sin, v_cos, out + k * 4);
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

void PremultiplyFloats(const std::uint8_t* rgba, float* out, int pixels) {
    const hn::ScalableTag<float> df;
    const hn::Rebind<std::int32_t, decltype(df)> di;
    const hn::Rebind<std::uint8_t, decltype(df)> d8;
    const int n = int(hn::Lanes(df));
    const auto alpha = alpha_lanes(df);
    const auto one = hn::Set(df, 1.0f);
    const int count = pixels * 4;
    int i = 0;
    for (; i + n <= count; i += n) {
        const auto v = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d8, rgba + i)));
        hn::StoreU(hn::Mul(v, hn::IfThenElse(alpha, one, hn::Broadcast<3>(v))), df, out + i);
    }
    for (; i < count; i += 4) {
        premultiply_floats_pixel(rgba + i, out + i);
    }
}

void PremultiplyWords(const std::uint8_t* rgba, std::uint16_t* out, int pixels) {
    const hn::ScalableTag<std::uint16_t> d16;
    const hn::Repartition<std::uint8_t, decltype(d16)> d8;
    const hn::Rebind<std::uint8_t, decltype(d16)> d8half;
    const int n = int(hn::Lanes(d16));
    // Each pixel's alpha into its four 16-bit lanes, per 16-byte block.
    alignas(16) static constexpr std::uint8_t spread_alpha[16] = {6, 7, 6, 7, 6, 7, 6, 7,
                                                                  14, 15, 14, 15, 14, 15, 14, 15};
    const auto spread = hn::LoadDup128(d8, spread_alpha);
    const auto alpha = alpha_lanes(d16);
    const auto one = hn::Set(d16, 1);
    const int count = pixels * 4;
    int i = 0;
    for (; i + n <= count; i += n) {
        const auto v = hn::PromoteTo(d16, hn::LoadU(d8half, rgba + i));
        const auto a = hn::BitCast(d16, hn::TableLookupBytes(hn::BitCast(d8, v), spread));
        hn::StoreU(hn::Mul(v, hn::IfThenElse(alpha, one, a)), d16, out + i);
    }
    for (; i < count; i += 4) {
        premultiply_words_pixel(rgba + i, out + i);
    }
}

// The interleaved layout is read and written with vectors of up to four
// pixels (16 floats): one vector then holds at most one pixel of all four rows.
using InterleavedTag = hn::CappedTag<float, 16>;

template <class D>
void interleave_rows(D d, const float* const* rows, float* out, int pixels) {
    constexpr int n = int(hn::MaxLanes(d));
    static_assert(n == 4 || n == 8 || n == 16);
    constexpr int step = n / 4;
    int x = 0;
    for (; x + step <= pixels; x += step) {
        store_four_rows(d, hn::LoadU(d, rows[0] + x * 4), hn::LoadU(d, rows[1] + x * 4), hn::LoadU(d, rows[2] + x * 4),
                        hn::LoadU(d, rows[3] + x * 4), out, x * 4);
    }
    interleave_pixels(rows, out, x, pixels);
}

template <class D>
void deinterleave_rows(D d, const float* in, float* const* rows, int pixels) {
    constexpr int n = int(hn::MaxLanes(d));
    constexpr int step = n / 4;
    int x = 0;
    for (; x + step <= pixels; x += step) {
        const float* from = in + x * 16;
        if constexpr (n == 16) {
            auto v0 = hn::LoadU(d, from);
            auto v1 = hn::LoadU(d, from + 16);
            auto v2 = hn::LoadU(d, from + 32);
            auto v3 = hn::LoadU(d, from + 48);
            transpose_pixels(d, v0, v1, v2, v3);
            hn::StoreU(v0, d, rows[0] + x * 4);
            hn::StoreU(v1, d, rows[1] + x * 4);
            hn::StoreU(v2, d, rows[2] + x * 4);
            hn::StoreU(v3, d, rows[3] + x * 4);
        } else if constexpr (n == 8) {
            // Rows 0 and 1 of the first pixel, rows 2 and 3; then the second's.
            const auto low0 = hn::LoadU(d, from);
            const auto high0 = hn::LoadU(d, from + 8);
            const auto low1 = hn::LoadU(d, from + 16);
            const auto high1 = hn::LoadU(d, from + 24);
            hn::StoreU(hn::ConcatLowerLower(d, low1, low0), d, rows[0] + x * 4);
            hn::StoreU(hn::ConcatUpperUpper(d, low1, low0), d, rows[1] + x * 4);
            hn::StoreU(hn::ConcatLowerLower(d, high1, high0), d, rows[2] + x * 4);
            hn::StoreU(hn::ConcatUpperUpper(d, high1, high0), d, rows[3] + x * 4);
        } else {
            for (int r = 0; r < 4; ++r) {
                hn::StoreU(hn::LoadU(d, from + r * 4), d, rows[r] + x * 4);
            }
        }
    }
    deinterleave_pixels(in, rows, x, pixels);
}

void InterleaveRows(const float* const* rows, float* out, int pixels) {
    interleave_rows(InterleavedTag(), rows, out, pixels);
}

void DeinterleaveRows(const float* in, float* const* rows, int pixels) {
    deinterleave_rows(InterleavedTag(), in, rows, pixels);
}

// kOutputs target pixels at once, each a chain of multiply-adds over its taps,
// so that four chains in all keep the adders busy. Every lane adds its
// products in the order of the taps, whatever the width of the vectors.
template <int kOutputs, class D>
HWY_INLINE void filter_pixels(D d, const float* in, const int* first, const float* weights, int taps, float* out,
                              int x) {
    constexpr int n = int(hn::MaxLanes(d));
    constexpr int parts = 16 / n;
    const float* src[kOutputs];
    const float* w[kOutputs];
    hn::Vec<D> sum[kOutputs][parts];
    for (int q = 0; q < kOutputs; ++q) {
        src[q] = in + std::size_t(first[x + q]) * 16;
        w[q] = weights + std::size_t(x + q) * std::size_t(taps);
        for (int p = 0; p < parts; ++p) {
            sum[q][p] = hn::Zero(d);
        }
    }
    for (int k = 0; k < taps; ++k) {
        for (int q = 0; q < kOutputs; ++q) {
            const auto wk = hn::Set(d, w[q][k]);
            for (int p = 0; p < parts; ++p) {
                sum[q][p] = hn::MulAdd(wk, hn::LoadU(d, src[q] + k * 16 + p * n), sum[q][p]);
            }
        }
    }
    for (int q = 0; q < kOutputs; ++q) {
        for (int p = 0; p < parts; ++p) {
            hn::StoreU(sum[q][p], d, out + std::size_t(x + q) * 16 + std::size_t(p * n));
        }
    }
}

void FilterInterleaved(const float* in, const int* first, const float* weights, int taps, float* out, int width) {
    const InterleavedTag d;
    constexpr int together = int(hn::MaxLanes(d)) / 4;
    int x = 0;
    for (; x + together <= width; x += together) {
        filter_pixels<together>(d, in, first, weights, taps, out, x);
    }
    for (; x < width; ++x) {
        filter_pixels<1>(d, in, first, weights, taps, out, x);
    }
}

// Premultiplied floats back to straight channels, as unpremultiply_pixel()
// computes them, n pixels (four vectors) at a time, each channel in a vector
// of its own: one division serves the n pixels, and no lane waits on another
// pixel's alpha. pack(r, g, b, a), given floats holding whole numbers 0 to
// 255, returns the n pixels' words, which are stored at `out`. A row's last
// pixels, fewer than n, go through the same lanes from a copy padded with
// transparent pixels, so every pixel of the row is computed alike.
template <class DF, class Pack>
HWY_INLINE hn::Vec<hn::RebindToUnsigned<DF>> straight_block(DF df, const float* from, const Pack& pack) {
    const int n = int(hn::Lanes(df));
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    const auto top = hn::Set(df, 255.0f);
    const auto half = hn::Set(df, 0.5f);
    const auto rounded = [&](hn::Vec<DF> x) { return hn::Floor(hn::Add(hn::Min(hn::Max(x, zero), top), half)); };
    const auto v0 = hn::LoadU(df, from);
    const auto v1 = hn::LoadU(df, from + n);
    const auto v2 = hn::LoadU(df, from + 2 * n);
    const auto v3 = hn::LoadU(df, from + 3 * n);
    // Even lanes hold R and B, odd ones G and A; again, and each is alone.
    const auto even_low = hn::ConcatEven(df, v1, v0);
    const auto even_high = hn::ConcatEven(df, v3, v2);
    const auto odd_low = hn::ConcatOdd(df, v1, v0);
    const auto odd_high = hn::ConcatOdd(df, v3, v2);
    const auto alpha = hn::ConcatOdd(df, odd_high, odd_low);
    const auto inverse = hn::Div(one, alpha);
    const auto a = rounded(alpha);
    const auto shown = hn::Gt(a, zero);
    const auto channel = [&](hn::Vec<DF> c) { return hn::IfThenElseZero(shown, rounded(hn::Mul(c, inverse))); };
    return pack(channel(hn::ConcatEven(df, even_high, even_low)), channel(hn::ConcatEven(df, odd_high, odd_low)),
                channel(hn::ConcatOdd(df, even_high, even_low)), a);
}

template <class DF, class Pack>
void straight_words(DF df, const float* in, std::uint32_t* out, int pixels, const Pack& pack) {
    const hn::RebindToUnsigned<DF> du;
    const int n = int(hn::Lanes(df));
    int p = 0;
    for (; p + n <= pixels; p += n) {
        hn::StoreU(straight_block(df, in + p * 4, pack), du, out + p);
    }
    if (p < pixels) {
        alignas(64) float rest[4 * hn::MaxLanes(df)] = {};
        alignas(64) std::uint32_t words[hn::MaxLanes(df)];
        std::memcpy(rest, in + p * 4, std::size_t(pixels - p) * 4 * sizeof(float));
        hn::Store(straight_block(df, rest, pack), du, words);
        std::memcpy(out + p, words, std::size_t(pixels - p) * sizeof(std::uint32_t));
    }
}

// straight_words() of `count` interleaved rows: each block of words holds
// n / 4 pixels of the four rows, which are dealt out to their rows.
template <class DF, class Pack>
void straight_words_interleaved(DF df, const float* in, int count, std::uint32_t* const* out, int pixels,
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
    const auto deal = [&](const float* from) {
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
        alignas(64) float rest[4 * n] = {};
        std::memcpy(rest, in + x * 16, std::size_t(pixels - x) * 16 * sizeof(float));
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

void UnpremultiplyRow(const float* in, std::uint8_t* rgba, int pixels) {
    const hn::ScalableTag<float> df;
    straight_words(df, in, reinterpret_cast<std::uint32_t*>(rgba), pixels, rgba_packer(df));
}

void UnpremultiplyArgbRow(const float* in, std::uint32_t* out, int pixels) {
    const hn::ScalableTag<float> df;
    straight_words(df, in, out, pixels, argb_packer(df));
}

void UnpremultiplyInterleaved(const float* in, int count, std::uint8_t* const* rgba, int pixels) {
    const hn::ScalableTag<float> df;
    std::uint32_t* rows[max_group];
    for (int r = 0; r < count; ++r) {
        rows[r] = reinterpret_cast<std::uint32_t*>(rgba[r]);
    }
    straight_words_interleaved(df, in, count, rows, pixels, rgba_packer(df));
}

void UnpremultiplyArgbInterleaved(const float* in, int count, std::uint32_t* const* out, int pixels) {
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
    alignas(16) static constexpr std::uint8_t spread_alpha[16] = {6, 7, 6, 7, 6, 7, 6, 7,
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

void TurnRow(const std::uint8_t* rows, const Rect& held, const BackTurn& turn, double u0, double v, std::uint8_t* out,
             int count) {
    const hn::ScalableTag<double> dd;
    const hn::Rebind<std::int32_t, decltype(dd)> di;
    const hn::Rebind<std::uint32_t, decltype(dd)> du;
    const hn::Repartition<std::uint8_t, decltype(du)> d8;
    const auto* words = reinterpret_cast<const std::uint32_t*>(rows);
    const int n = int(hn::Lanes(dd));
    const double v_sin = v * turn.sin;
    const double v_cos = v * turn.cos;
    const auto cos = hn::Set(dd, turn.cos);
    const auto sin = hn::Set(dd, turn.sin);
    const auto cx_minus = hn::Set(dd, v_sin);
    const auto cy_plus = hn::Set(dd, v_cos);
    const auto cx = hn::Set(dd, turn.cx);
    const auto cy = hn::Set(dd, turn.cy);
    const auto w = hn::Set(du, std::uint32_t(held.width));
    const auto h = hn::Set(du, std::uint32_t(held.height));
    const auto wi = hn::Set(di, held.width);
    const auto left = hn::Set(di, held.left);
    const auto top = hn::Set(di, held.top);
    const auto steps = hn::Iota(dd, 0.0);
    // Lanes from `lanes` on lie beyond the row and read nothing.
    const auto pixels_at = [&](int k, int lanes) {
        const auto u = hn::Add(hn::Set(dd, u0 + k), steps);
        const auto sx = hn::Sub(hn::DemoteTo(di, hn::Floor(hn::Add(cx, hn::Sub(hn::Mul(u, cos), cx_minus)))), left);
        const auto sy = hn::Sub(hn::DemoteTo(di, hn::Floor(hn::Add(cy, hn::Add(hn::Mul(u, sin), cy_plus)))), top);
        const auto inside = hn::And(hn::FirstN(du, std::size_t(lanes)),
                                    hn::And(hn::Lt(hn::BitCast(du, sx), w), hn::Lt(hn::BitCast(du, sy), h)));
        const auto at = hn::Add(hn::Mul(sy, wi), sx);
        const auto index = hn::IfThenElseZero(hn::RebindMask(di, inside), at);
        return hn::BitCast(d8, hn::IfThenElseZero(inside, hn::GatherIndex(du, words, index)));
    };
    int k = 0;
    for (; k + n <= count; k += n) {
        hn::StoreU(pixels_at(k, n), d8, out + k * 4);
    }
    // The last pixels through the same lanes, stored apart: the pixels beyond
    // the row's end may be another thread's.
    if (k < count) {
        alignas(64) std::uint8_t rest[4 * hn::MaxLanes(dd)];
        hn::Store(pixels_at(k, count - k), d8, rest);
        std::memcpy(out + k * 4, rest, std::size_t(count - k) * 4);
    }
}

#endif

template <class DF>
hn::Vec<DF> load_floats(DF df, const float* p) {
    return hn::LoadU(df, p);
}

template <class DF>
hn::Vec<DF> load_floats(DF df, const std::uint16_t* p) {
    const hn::Rebind<std::int32_t, DF> di;
    const hn::Rebind<std::uint16_t, DF> d16;
    return hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(d16, p)));
}

// The rows of a group start their windows at source rows further and further
// down, so each row's weights are zero for some of the group's taps. Where the
// windows slide like that and overlap, the taps fall into runs over which the
// same rows take part: rows 0 .. j while the later windows have not begun,
// all of them, then rows j .. kOutputs - 1 once the earlier ones have ended.
// Skipping the zero products changes no sum, so the results are the same bit
// for bit.
template <int kOutputs>
struct TapRuns {
    int begin[kOutputs];  // row r's first tap with a weight other than zero
    int end[kOutputs];    // one past its last
    bool sliding = true;

    TapRuns(const float* weights, int taps) {
        for (int r = 0; r < kOutputs; ++r) {
            const float* w = weights + r * taps;
            begin[r] = 0;
            end[r] = taps;
            while (begin[r] < taps && w[begin[r]] == 0.0f) {
                ++begin[r];
            }
            while (end[r] > begin[r] && w[end[r] - 1] == 0.0f) {
                --end[r];
            }
            if (r > 0 && (begin[r] < begin[r - 1] || end[r] < end[r - 1])) {
                sliding = false;
            }
        }
        sliding = sliding && begin[kOutputs - 1] <= end[0];
    }
};

// Taps `first` to `last` - 1 into the rows whose bits kRows sets.
template <int kOutputs, unsigned kRows, class DF, class T>
HWY_INLINE void combine_run(DF df, const T* const* rows, const float* weights, int taps, int first, int last, int i,
                            hn::Vec<DF> (&low)[kOutputs], hn::Vec<DF> (&high)[kOutputs]) {
    const int n = int(hn::Lanes(df));
    for (int k = first; k < last; ++k) {
        const auto a = load_floats(df, rows[k] + i);
        const auto b = load_floats(df, rows[k] + i + n);
        for (int r = 0; r < kOutputs; ++r) {
            if ((kRows >> r) & 1u) {
                const auto w = hn::Set(df, weights[r * taps + k]);
                low[r] = hn::MulAdd(w, a, low[r]);
                high[r] = hn::MulAdd(w, b, high[r]);
            }
        }
    }
}

// The runs where rows 0 .. kJ are under way, from kJ onwards.
template <int kOutputs, int kJ, class DF, class T>
HWY_INLINE void ramp_up(DF df, const T* const* rows, const float* weights, int taps, const TapRuns<kOutputs>& runs,
                        int i, hn::Vec<DF> (&low)[kOutputs], hn::Vec<DF> (&high)[kOutputs]) {
    if constexpr (kJ < kOutputs) {
        const int last = kJ + 1 < kOutputs ? runs.begin[kJ + 1] : runs.end[0];
        combine_run<kOutputs, (2u << kJ) - 1>(df, rows, weights, taps, runs.begin[kJ], last, i, low, high);
        ramp_up<kOutputs, kJ + 1>(df, rows, weights, taps, runs, i, low, high);
    }
}

// The runs where rows 0 .. kJ have ended, from kJ onwards.
template <int kOutputs, int kJ, class DF, class T>
HWY_INLINE void ramp_down(DF df, const T* const* rows, const float* weights, int taps, const TapRuns<kOutputs>& runs,
                          int i, hn::Vec<DF> (&low)[kOutputs], hn::Vec<DF> (&high)[kOutputs]) {
    if constexpr (kJ + 1 < kOutputs) {
        constexpr unsigned all = (1u << kOutputs) - 1;
        combine_run<kOutputs, all & ~((2u << kJ) - 1)>(df, rows, weights, taps, runs.end[kJ], runs.end[kJ + 1], i,
                                                       low, high);
        ramp_down<kOutputs, kJ + 1>(df, rows, weights, taps, runs, i, low, high);
    }
}

// Two vectors of each target row at a time keep the adders busy while every
// source vector is loaded once for all rows. The memory to warm is asked for
// a few cache lines a step, spread over the whole loop.
// With `side`, the rows go there side by side instead (see interleave_rows()),
// with zeros for rows beyond kOutputs.
template <int kOutputs, class T>
void combine_group(const T* const* rows, int taps, const float* weights, float* const* out, float* side, int count,
                   bool accumulate, const Warm& warm) {
    const hn::ScalableTag<float> df;
    const int n = int(hn::Lanes(df));
    const TapRuns<kOutputs> runs(weights, taps);
    constexpr std::size_t line = 64;
    const std::size_t steps = std::size_t(count / (2 * n)) + 1;
    const std::size_t warm_step = (warm.bytes / steps + line) & ~(line - 1);
    std::size_t warmed = 0;
    int i = 0;
    for (; i + 2 * n <= count; i += 2 * n) {
        for (const std::size_t stop = std::min(warmed + warm_step, warm.bytes); warmed < stop; warmed += line) {
            __builtin_prefetch(warm.from + warmed, 0, 2);
        }
        hn::Vec<decltype(df)> low[kOutputs], high[kOutputs];
        for (int r = 0; r < kOutputs; ++r) {
            low[r] = accumulate ? hn::LoadU(df, out[r] + i) : hn::Zero(df);
            high[r] = accumulate ? hn::LoadU(df, out[r] + i + n) : hn::Zero(df);
        }
        if (runs.sliding) {
            ramp_up<kOutputs, 0>(df, rows, weights, taps, runs, i, low, high);
            ramp_down<kOutputs, 0>(df, rows, weights, taps, runs, i, low, high);
        } else {
            combine_run<kOutputs, (1u << kOutputs) - 1>(df, rows, weights, taps, 0, taps, i, low, high);
        }
        if (side != nullptr) {
            const auto row = [&](const hn::Vec<decltype(df)>(&v)[kOutputs], int r) {
                return r < kOutputs ? v[r] : hn::Zero(df);
            };
            store_four_rows(df, row(low, 0), row(low, 1), row(low, 2), row(low, 3), side, i);
            store_four_rows(df, row(high, 0), row(high, 1), row(high, 2), row(high, 3), side, i + n);
        } else {
            for (int r = 0; r < kOutputs; ++r) {
                hn::StoreU(low[r], df, out[r] + i);
                hn::StoreU(high[r], df, out[r] + i + n);
            }
        }
    }
    // The last values one lane at a time, with the same multiply-adds as the
    // vectors above: which values fall here depends on the row's length, and
    // a value must not depend on it.
    const hn::CappedTag<float, 1> d1;
    for (; i < count; ++i) {
        for (int r = 0; r < max_group; ++r) {
            auto s = r < kOutputs && accumulate ? hn::LoadU(d1, out[r] + i) : hn::Zero(d1);
            for (int k = 0; k < taps && r < kOutputs; ++k) {
                s = hn::MulAdd(hn::Set(d1, weights[r * taps + k]), load_floats(d1, rows[k] + i), s);
            }
            if (side != nullptr) {
                side[side_index(i, r)] = hn::GetLane(s);
            } else if (r < kOutputs) {
                out[r][i] = hn::GetLane(s);
            }
        }
    }
}

template <class T>
void combine(const T* const* rows, int taps, const float* weights, int outputs, float* const* out, float* side,
             int count, bool accumulate, const Warm& warm) {
    switch (outputs) {
        case 4: return combine_group<4>(rows, taps, weights, out, side, count, accumulate, warm);
        case 3: return combine_group<3>(rows, taps, weights, out, side, count, accumulate, warm);
        case 2: return combine_group<2>(rows, taps, weights, out, side, count, accumulate, warm);
        default: return combine_group<1>(rows, taps, weights, out, side, count, accumulate, warm);
    }
}

void CombineRows(const float* const* rows, int taps, const float* weights, int outputs, float* const* out,
                 int count, bool accumulate, const Warm& warm) {
    combine(rows, taps, weights, outputs, out, nullptr, count, accumulate, warm);
}

void CombineWordRows(const std::uint16_t* const* rows, int taps, const float* weights, int outputs,
                     float* const* out, int count, bool accumulate, const Warm& warm) {
    combine(rows, taps, weights, outputs, out, nullptr, count, accumulate, warm);
}

void CombineWordRowsSideBySide(const std::uint16_t* const* rows, int taps, const float* weights, int outputs,
                               float* side, int count, const Warm& warm) {
    combine(rows, taps, weights, outputs, nullptr, side, count, false, warm);
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(PremultiplyFloats);
HWY_EXPORT(PremultiplyWords);
HWY_EXPORT(CombineRows);
HWY_EXPORT(CombineWordRows);
HWY_EXPORT(CombineWordRowsSideBySide);
HWY_EXPORT(InterleaveRows);
HWY_EXPORT(DeinterleaveRows);
HWY_EXPORT(FilterInterleaved);
HWY_EXPORT(UnpremultiplyInterleaved);
HWY_EXPORT(UnpremultiplyArgbInterleaved);
HWY_EXPORT(UnpremultiplyRow);
HWY_EXPORT(PremultiplyArgbRow);
HWY_EXPORT(UnpremultiplyArgbRow);
HWY_EXPORT(TurnRow);

void premultiply_floats(const std::uint8_t* rgba, float* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(PremultiplyFloats)(rgba, out, pixels);
}

void premultiply_words(const std::uint8_t* rgba, std::uint16_t* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(PremultiplyWords)(rgba, out, pixels);
}

void combine_rows(const float* const* rows, int taps, const float* weights, int outputs, float* const* out,
                  int count, bool accumulate, const Warm& warm) {
    HWY_DYNAMIC_DISPATCH(CombineRows)(rows, taps, weights, outputs, out, count, accumulate, warm);
}

void combine_rows(const std::uint16_t* const* rows, int taps, const float* weights, int outputs, float* const* out,
                  int count, bool accumulate, const Warm& warm) {
    HWY_DYNAMIC_DISPATCH(CombineWordRows)(rows, taps, weights, outputs, out, count, accumulate, warm);
}

void combine_rows_side_by_side(const std::uint16_t* const* rows, int taps, const float* weights, int outputs,
                               float* side, int count, const Warm& warm) {
    HWY_DYNAMIC_DISPATCH(CombineWordRowsSideBySide)(rows, taps, weights, outputs, side, count, warm);
}

void interleave_rows(const float* const* rows, float* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(InterleaveRows)(rows, out, pixels);
}

void deinterleave_rows(const float* in, float* const* rows, int pixels) {
    HWY_DYNAMIC_DISPATCH(DeinterleaveRows)(in, rows, pixels);
}

void filter_interleaved(const float* in, const int* first, const float* weights, int taps, float* out, int width) {
    HWY_DYNAMIC_DISPATCH(FilterInterleaved)(in, first, weights, taps, out, width);
}

void unpremultiply_interleaved(const float* in, int count, std::uint8_t* const* rgba, int pixels) {
    HWY_DYNAMIC_DISPATCH(UnpremultiplyInterleaved)(in, count, rgba, pixels);
}

void unpremultiply_argb_interleaved(const float* in, int count, std::uint32_t* const* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(UnpremultiplyArgbInterleaved)(in, count, out, pixels);
}

void unpremultiply_row(const float* in, std::uint8_t* rgba, int pixels) {
    HWY_DYNAMIC_DISPATCH(UnpremultiplyRow)(in, rgba, pixels);
}

void premultiply_argb_row(const std::uint8_t* rgba, std::uint32_t* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(PremultiplyArgbRow)(rgba, out, pixels);
}

void unpremultiply_argb_row(const float* in, std::uint32_t* out, int pixels) {
    HWY_DYNAMIC_DISPATCH(UnpremultiplyArgbRow)(in, out, pixels);
}

void turn_row(const std::uint8_t* rows, const Rect& held, const BackTurn& turn, double u0, double v, std::uint8_t* out,
              int count) {
    HWY_DYNAMIC_DISPATCH(TurnRow)(rows, held, turn, u0, v, out, count);
}

}  // namespace cobble
#endif
