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

void back_turned_pixel(const std::uint8_t* source, int width, int height, const BackTurn& turn, double u,
                       double v_sin, double v_cos, std::uint8_t* out) {
    const double sx = std::floor(turn.cx + (u * turn.cos - v_sin));
    const double sy = std::floor(turn.cy + (u * turn.sin + v_cos));
    if (sx >= 0 && sy >= 0 && sx < width && sy < height) {
        std::memcpy(out, source + (std::size_t(sy) * std::size_t(width) + std::size_t(sx)) * 4, 4);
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

void TurnRow(const std::uint8_t* source, int width, int height, const BackTurn& turn, double u0, double v,
             std::uint8_t* out, int count) {
    const double v_sin = v * turn.sin;
    const double v_cos = v * turn.cos;
    for (int k = 0; k < count; ++k) {
        back_turned_pixel(source, width, height, turn, u0 + k, v_sin, v_cos, out + k * 4);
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

// Premultiplied floats to straight channels, as unpremultiply_pixel()
// computes them, still as floats holding whole numbers 0 to 255, for the
// whole vectors of a row of `count` floats, four vectors at a time where it
// can: emit(i, channels) receives the vector of floats i onwards. Returns how
// many floats were done; the rest, under a vector, are left to
// unpremultiply_pixel().
template <class DF, class Emit>
int straight_vectors(DF df, const float* in, int count, const Emit& emit) {
    const int n = int(hn::Lanes(df));
    const auto zero = hn::Zero(df);
    const auto one = hn::Set(df, 1.0f);
    const auto alpha = alpha_lanes(df);
    // The alphas of four vectors' pixels sit in one vector, in order; vector q
    // takes the reciprocals of its own pixels from lanes q * n / 4 onwards.
    alignas(64) std::int32_t lanes[hn::MaxLanes(df)];
    const auto spread_of = [&](int q) {
        for (int j = 0; j < n; ++j) {
            lanes[j] = q * n / 4 + j / 4;
        }
        return hn::SetTableIndices(df, lanes);
    };
    const decltype(spread_of(0)) spread[4] = {spread_of(0), spread_of(1), spread_of(2), spread_of(3)};
    const auto straight = [&](hn::Vec<DF> v, hn::Vec<DF> inverse) {
        const auto divided = hn::IfThenElse(alpha, v, hn::Mul(v, inverse));
        const auto rounded = hn::Floor(hn::Add(hn::Min(hn::Max(divided, zero), hn::Set(df, 255.0f)), hn::Set(df, 0.5f)));
        return hn::IfThenElseZero(hn::Gt(hn::Broadcast<3>(rounded), zero), rounded);
    };
    int i = 0;
    for (; i + 4 * n <= count; i += 4 * n) {
        hn::Vec<DF> v[4];
        for (int q = 0; q < 4; ++q) {
            v[q] = hn::LoadU(df, in + i + q * n);
        }
        const auto alphas = hn::ConcatOdd(df, hn::ConcatOdd(df, v[3], v[2]), hn::ConcatOdd(df, v[1], v[0]));
        const auto inverse = hn::Div(one, alphas);
        for (int q = 0; q < 4; ++q) {
            emit(i + q * n, straight(v[q], hn::TableLookupLanes(inverse, spread[q])));
        }
    }
    // Single vectors divide lane by lane, to the same reciprocals.
    for (; i + n <= count; i += n) {
        const auto v = hn::LoadU(df, in + i);
        emit(i, straight(v, hn::Div(one, hn::Broadcast<3>(v))));
    }
    return i;
}

// Stores the n whole numbers 0 to 255 that vectors hold as n bytes, taking
// the four bytes of each pixel from its lanes in the order a 16-byte pattern
// names. Adding 2^23 puts a float's whole number in its lowest byte. Built
// once per row: making the tables costs more than storing a vector.
template <class DF>
struct ByteStore {
    using DU = hn::RebindToUnsigned<DF>;
    using D8 = hn::Repartition<std::uint8_t, DF>;
    using DQ = hn::Half<hn::Half<DU>>;

    static auto first_of_blocks() {
        alignas(64) std::int32_t lanes[hn::MaxLanes(DF())];
        const int n = int(hn::Lanes(DF()));
        for (int j = 0; j < n; ++j) {
            lanes[j] = 4 * j < n ? 4 * j : 0;
        }
        return hn::SetTableIndices(DU(), lanes);
    }

    explicit ByteStore(const std::uint8_t (&pattern)[16]) : order(hn::LoadDup128(D8(), pattern)) {}

    void operator()(hn::Vec<DF> v, std::uint8_t* out) const {
        const auto bytes = hn::BitCast(D8(), hn::Add(v, hn::Set(DF(), 8388608.0f)));
        const auto packed = hn::BitCast(DU(), hn::TableLookupBytes(bytes, order));
        const auto gathered = hn::TableLookupLanes(packed, gather);
        hn::StoreU(hn::LowerHalf(DQ(), hn::LowerHalf(gathered)), DQ(), reinterpret_cast<std::uint32_t*>(out));
    }

    hn::Vec<D8> order;
    decltype(first_of_blocks()) gather = first_of_blocks();
};

alignas(16) constexpr std::uint8_t rgba_order[16] = {0, 4, 8, 12, 128, 128, 128, 128,
                                                     128, 128, 128, 128, 128, 128, 128, 128};
alignas(16) constexpr std::uint8_t bgra_order[16] = {8, 4, 0, 12, 128, 128, 128, 128,
                                                     128, 128, 128, 128, 128, 128, 128, 128};

void UnpremultiplyRow(const float* in, std::uint8_t* rgba, int pixels) {
    const hn::ScalableTag<float> df;
    const ByteStore<decltype(df)> store(rgba_order);
    const int count = pixels * 4;
    int i = straight_vectors(df, in, count, [&](int at, hn::Vec<decltype(df)> c) { store(c, rgba + at); });
    for (; i < count; i += 4) {
        unpremultiply_pixel(in + i, rgba + i);
    }
}

void UnpremultiplyArgbRow(const float* in, std::uint32_t* out, int pixels) {
    const hn::ScalableTag<float> df;
    const auto alpha = alpha_lanes(df);
    const auto bias = hn::Set(df, 128.0f);
    const auto by_255 = hn::Set(df, 257.0f / 65536.0f);
    const ByteStore<decltype(df)> store(bgra_order);
    auto* bytes = reinterpret_cast<std::uint8_t*>(out);
    const int count = pixels * 4;
    int i = straight_vectors(df, in, count, [&](int at, hn::Vec<decltype(df)> c) {
        // c * a / 255 rounded is (c * a + 128) * 257 / 65536 rounded down for
        // every c and a up to 255, and floats hold all of it exactly.
        const auto p = hn::Floor(hn::Mul(hn::MulAdd(c, hn::Broadcast<3>(c), bias), by_255));
        store(hn::IfThenElse(alpha, c, p), bytes + at);
    });
    for (; i < count; i += 4) {
        out[i / 4] = unpremultiply_argb_pixel(in + i);
    }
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

void TurnRow(const std::uint8_t* source, int width, int height, const BackTurn& turn, double u0, double v,
             std::uint8_t* out, int count) {
    const hn::ScalableTag<double> dd;
    const hn::Rebind<std::int32_t, decltype(dd)> di;
    const hn::Rebind<std::uint32_t, decltype(dd)> du;
    const hn::Repartition<std::uint8_t, decltype(du)> d8;
    const auto* words = reinterpret_cast<const std::uint32_t*>(source);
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
    const auto steps = hn::Iota(dd, 0.0);
    int k = 0;
    for (; k + n <= count; k += n) {
        const auto u = hn::Add(hn::Set(dd, u0 + k), steps);
        const auto sx = hn::DemoteTo(di, hn::Floor(hn::Add(cx, hn::Sub(hn::Mul(u, cos), cx_minus))));
        const auto sy = hn::DemoteTo(di, hn::Floor(hn::Add(cy, hn::Add(hn::Mul(u, sin), cy_plus))));
        const auto inside = hn::And(hn::Lt(hn::BitCast(du, sx), w), hn::Lt(hn::BitCast(du, sy), h));
        const auto index = hn::IfThenElseZero(hn::RebindMask(di, inside), hn::Add(hn::Mul(sy, wi), sx));
        const auto pixels = hn::IfThenElseZero(inside, hn::GatherIndex(du, words, index));
        hn::StoreU(hn::BitCast(d8, pixels), d8, out + k * 4);
    }
    for (; k < count; ++k) {
        back_turned_pixel(source, width, height, turn, u0 + k, v_sin, v_cos, out + k * 4);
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
// source vector is loaded once for all rows.
template <int kOutputs, class T>
void combine_group(const T* const* rows, int taps, const float* weights, float* const* out, int count,
                   bool accumulate) {
    const hn::ScalableTag<float> df;
    const int n = int(hn::Lanes(df));
    const TapRuns<kOutputs> runs(weights, taps);
    int i = 0;
    for (; i + 2 * n <= count; i += 2 * n) {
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
             bool accumulate) {
    switch (outputs) {
        case 4: return combine_group<4>(rows, taps, weights, out, count, accumulate);
        case 3: return combine_group<3>(rows, taps, weights, out, count, accumulate);
        case 2: return combine_group<2>(rows, taps, weights, out, count, accumulate);
        default: return combine_group<1>(rows, taps, weights, out, count, accumulate);
    }
}

void CombineRows(const float* const* rows, int taps, const float* weights, int outputs, float* const* out,
                 int count, bool accumulate) {
    combine(rows, taps, weights, outputs, out, count, accumulate);
}

void CombineWordRows(const std::uint16_t* const* rows, int taps, const float* weights, int outputs,
                     float* const* out, int count, bool accumulate) {
    combine(rows, taps, weights, outputs, out, count, accumulate);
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
                  int count, bool accumulate) {
    HWY_DYNAMIC_DISPATCH(CombineRows)(rows, taps, weights, outputs, out, count, accumulate);
}

void combine_rows(const std::uint16_t* const* rows, int taps, const float* weights, int outputs, float* const* out,
                  int count, bool accumulate) {
    HWY_DYNAMIC_DISPATCH(CombineWordRows)(rows, taps, weights, outputs, out, count, accumulate);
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

void turn_row(const std::uint8_t* source, int width, int height, const BackTurn& turn, double u0, double v,
              std::uint8_t* out, int count) {
    HWY_DYNAMIC_DISPATCH(TurnRow)(source, width, height, turn, u0, v, out, count);
}

}  // namespace cobble
#endif
