// Compiled once for each instruction set Highway targets; the entry points at
// the end pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "picture/row_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <bit>
#include <cmath>
#include <cstring>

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

void back_turned_pixel(const std::uint8_t* rows, int first_row, int width, int height, const BackTurn& turn,
                       double u, double v_sin, double v_cos, std::uint8_t* out) {
    const double sx = std::floor(turn.cx + (u * turn.cos - v_sin));
    const double sy = std::floor(turn.cy + (u * turn.sin + v_cos));
    if (sx >= 0 && sy >= 0 && sx < width && sy < height) {
        const std::size_t row = std::size_t(int(sy) - first_row);
        std::memcpy(out, rows + (row * std::size_t(width) + std::size_t(sx)) * 4, 4);
    } else {
        std::memset(out, 0, 4);
    }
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

void FilterRows(const float* const* in, int count, const int* first, const float* weights, int taps,
                float* const* out, int width) {
    for (int r = 0; r < count; ++r) {
        for (int x = 0; x < width; ++x) {
            const float* src = in[r] + first[x] * 4;
            const float* w = weights + std::size_t(x) * std::size_t(taps);
            float sum[4] = {};
            for (int k = 0; k < taps * 4; ++k) {
                sum[k % 4] += w[k / 4] * src[k];
            }
            std::memcpy(out[r] + x * 4, sum, sizeof sum);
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

void TurnRow(const std::uint8_t* rows, int first_row, int width, int height, const BackTurn& turn, double u0,
             double v, std::uint8_t* out, int count) {
    const double v_sin = v * turn.sin;
    const double v_cos = v * turn.cos;
    for (int k = 0; k < count; ++k) {
        back_turned_pixel(rows, first_row, width, height, turn, u0 + k, v_sin, v_cos, out + k * 4);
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

// Adds the four-lane groups of `v`, one pixel each, into one pixel.
template <class D>
HWY_INLINE void store_pixel_sum(D d, hn::Vec<D> v, float* out) {
    if constexpr (hn::MaxLanes(d) > 4) {
        const hn::Half<D> dh;
        store_pixel_sum(dh, hn::Add(hn::LowerHalf(dh, v), hn::UpperHalf(dh, v)), out);
    } else {
        hn::StoreU(v, d, out);
    }
}

// Each vector holds n / 4 pixels of one tap group; the weights of those
// taps are loaded once and spread over their pixels' four lanes.
template <int kRows>
void filter_group(const float* const* in, const int* first, const float* weights, int taps, float* const* out,
                  int width) {
    const hn::ScalableTag<float> df;
    const int n = int(hn::Lanes(df));
    const int pixels = n / 4;
    alignas(64) std::int32_t spread[hn::MaxLanes(df)];
    for (int j = 0; j < n; ++j) {
        spread[j] = j / 4;
    }
    const auto lanes_of_tap = hn::SetTableIndices(df, spread);
    for (int x = 0; x < width; ++x) {
        const float* w = weights + std::size_t(x) * std::size_t(taps);
        const float* src[kRows];
        hn::Vec<decltype(df)> sum[kRows];
        for (int r = 0; r < kRows; ++r) {
            src[r] = in[r] + first[x] * 4;
            sum[r] = hn::Zero(df);
        }
        for (int k = 0; k < taps; k += pixels) {
            const auto wk = hn::TableLookupLanes(hn::LoadDup128(df, w + k), lanes_of_tap);
            for (int r = 0; r < kRows; ++r) {
                sum[r] = hn::MulAdd(hn::LoadU(df, src[r] + k * 4), wk, sum[r]);
            }
        }
        for (int r = 0; r < kRows; ++r) {
            store_pixel_sum(df, sum[r], out[r] + x * 4);
        }
    }
}

void FilterRows(const float* const* in, int count, const int* first, const float* weights, int taps,
                float* const* out, int width) {
    switch (count) {
        case 4: return filter_group<4>(in, first, weights, taps, out, width);
        case 3: return filter_group<3>(in, first, weights, taps, out, width);
        case 2: return filter_group<2>(in, first, weights, taps, out, width);
        default: return filter_group<1>(in, first, weights, taps, out, width);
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
void straight_words(DF df, const float* in, std::uint32_t* out, int pixels, const Pack& pack) {
    const hn::RebindToUnsigned<DF> du;
    const int n = int(hn::Lanes(df));
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    const auto top = hn::Set(df, 255.0f);
    const auto half = hn::Set(df, 0.5f);
    const auto rounded = [&](hn::Vec<DF> x) { return hn::Floor(hn::Add(hn::Min(hn::Max(x, zero), top), half)); };
    const auto block = [&](const float* from, std::uint32_t* to) {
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
        hn::StoreU(pack(channel(hn::ConcatEven(df, even_high, even_low)), channel(hn::ConcatEven(df, odd_high, odd_low)),
                        channel(hn::ConcatOdd(df, even_high, even_low)), a),
                   du, to);
    };
    int p = 0;
    for (; p + n <= pixels; p += n) {
        block(in + p * 4, out + p);
    }
    if (p < pixels) {
        alignas(64) float rest[4 * hn::MaxLanes(df)] = {};
        alignas(64) std::uint32_t words[hn::MaxLanes(df)];
        std::memcpy(rest, in + p * 4, std::size_t(pixels - p) * 4 * sizeof(float));
        block(rest, words);
        std::memcpy(out + p, words, std::size_t(pixels - p) * sizeof(std::uint32_t));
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

void UnpremultiplyRow(const float* in, std::uint8_t* rgba, int pixels) {
    const hn::ScalableTag<float> df;
    straight_words(df, in, reinterpret_cast<std::uint32_t*>(rgba), pixels,
                   [&](auto r, auto g, auto b, auto a) { return packed_words(df, r, g, b, a); });
}

void UnpremultiplyArgbRow(const float* in, std::uint32_t* out, int pixels) {
    const hn::ScalableTag<float> df;
    const auto bias = hn::Set(df, 128.0f);
    const auto by_255 = hn::Set(df, 257.0f / 65536.0f);
    straight_words(df, in, out, pixels, [&](auto r, auto g, auto b, auto a) {
        // c * a / 255 rounded is (c * a + 128) * 257 / 65536 rounded down for
        // every c and a up to 255, and floats hold all of it exactly.
        const auto times_alpha = [&](auto c) { return hn::Floor(hn::Mul(hn::MulAdd(c, a, bias), by_255)); };
        return packed_words(df, times_alpha(b), times_alpha(g), times_alpha(r), a);
    });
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

void TurnRow(const std::uint8_t* rows, int first_row, int width, int height, const BackTurn& turn, double u0,
             double v, std::uint8_t* out, int count) {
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
    const auto w = hn::Set(du, std::uint32_t(width));
    const auto h = hn::Set(du, std::uint32_t(height));
    const auto wi = hn::Set(di, width);
    const auto first = hn::Set(di, first_row);
    const auto steps = hn::Iota(dd, 0.0);
    // Lanes from `lanes` on lie beyond the row and read nothing.
    const auto pixels_at = [&](int k, int lanes) {
        const auto u = hn::Add(hn::Set(dd, u0 + k), steps);
        const auto sx = hn::DemoteTo(di, hn::Floor(hn::Add(cx, hn::Sub(hn::Mul(u, cos), cx_minus))));
        const auto sy = hn::DemoteTo(di, hn::Floor(hn::Add(cy, hn::Add(hn::Mul(u, sin), cy_plus))));
        const auto inside = hn::And(hn::FirstN(du, std::size_t(lanes)),
                                    hn::And(hn::Lt(hn::BitCast(du, sx), w), hn::Lt(hn::BitCast(du, sy), h)));
        const auto at = hn::Add(hn::Mul(hn::Sub(sy, first), wi), sx);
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
template <int kOutputs, class T>
void combine_group(const T* const* rows, int taps, const float* weights, float* const* out, int count,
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
        for (int r = 0; r < kOutputs; ++r) {
            hn::StoreU(low[r], df, out[r] + i);
            hn::StoreU(high[r], df, out[r] + i + n);
        }
    }
    for (; i < count; ++i) {
        for (int r = 0; r < kOutputs; ++r) {
            float s = accumulate ? out[r][i] : 0.0f;
            for (int k = 0; k < taps; ++k) {
                s += weights[r * taps + k] * float(rows[k][i]);
            }
            out[r][i] = s;
        }
    }
}

template <class T>
void combine(const T* const* rows, int taps, const float* weights, int outputs, float* const* out, int count,
             bool accumulate, const Warm& warm) {
    switch (outputs) {
        case 4: return combine_group<4>(rows, taps, weights, out, count, accumulate, warm);
        case 3: return combine_group<3>(rows, taps, weights, out, count, accumulate, warm);
        case 2: return combine_group<2>(rows, taps, weights, out, count, accumulate, warm);
        default: return combine_group<1>(rows, taps, weights, out, count, accumulate, warm);
    }
}

void CombineRows(const float* const* rows, int taps, const float* weights, int outputs, float* const* out,
                 int count, bool accumulate, const Warm& warm) {
    combine(rows, taps, weights, outputs, out, count, accumulate, warm);
}

void CombineWordRows(const std::uint16_t* const* rows, int taps, const float* weights, int outputs,
                     float* const* out, int count, bool accumulate, const Warm& warm) {
    combine(rows, taps, weights, outputs, out, count, accumulate, warm);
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
HWY_EXPORT(FilterRows);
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

void filter_rows(const float* const* in, int count, const int* first, const float* weights, int taps,
                 float* const* out, int width) {
    HWY_DYNAMIC_DISPATCH(FilterRows)(in, count, first, weights, taps, out, width);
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

void turn_row(const std::uint8_t* rows, int first_row, int width, int height, const BackTurn& turn, double u0,
              double v, std::uint8_t* out, int count) {
    HWY_DYNAMIC_DISPATCH(TurnRow)(rows, first_row, width, height, turn, u0, v, out, count);
}

}  // namespace cobble
#endif
