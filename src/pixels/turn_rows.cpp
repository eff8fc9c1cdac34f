// The rows of the turn: each output pixel takes the source pixel under its
// centre turned back.
// Compiled once for each instruction set Highway targets; the entry points at
// the end pick the best one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/turn_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pixels/turn_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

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

#if HWY_TARGET == HWY_SCALAR

void TurnRow(const std::uint8_t* rows, const Rect& held, const BackTurn& turn, double u0, double v, std::uint8_t* out,
             int count) {
    const double v_sin = v * turn.sin;
    const double v_cos = v * turn.cos;
    for (int k = 0; k < count; ++k) {
        back_turned_pixel(rows, held, turn, u0 + k, v_sin, v_cos, out + k * 4);
    }
}

#else

// Two vectors of doubles place the pixels of one vector of words; the pixels
// are then loaded one by one from their indices. A gather waits until all of
// its loads are in, where loads of their own overlap with the next pixels'
// and with each other's misses: the stripes are read slantwise, a cache line
// a pixel or two, and a turn from the kept picture reads memory well beyond
// the cache.
void TurnRow(const std::uint8_t* rows, const Rect& held, const BackTurn& turn, double u0, double v, std::uint8_t* out,
             int count) {
    const hn::ScalableTag<double> dd;
    const hn::Rebind<std::int32_t, decltype(dd)> dh;
    const hn::Twice<decltype(dh)> di;
    const hn::RebindToUnsigned<decltype(di)> du;
    const auto* words = reinterpret_cast<const std::uint32_t*>(rows);
    const int half = int(hn::Lanes(dd));
    const int n = int(hn::Lanes(du));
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
    // Rounded down to whole numbers; beyond the range of int32 they land
    // outside the picture either way.
    const auto whole = [&](hn::Vec<decltype(dd)> x) {
#if HWY_TARGET <= HWY_AVX3
        return hn::Vec<decltype(dh)>{_mm512_cvt_roundpd_epi32(x.raw, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)};
#else
        return hn::DemoteTo(dh, hn::Floor(x));
#endif
    };
    // The source column and row of pixels k .. k + half - 1.
    const auto column = [&](int k) {
        const auto u = hn::Add(hn::Set(dd, u0 + k), steps);
        return whole(hn::Add(cx, hn::Sub(hn::Mul(u, cos), cx_minus)));
    };
    const auto row = [&](int k) {
        const auto u = hn::Add(hn::Set(dd, u0 + k), steps);
        return whole(hn::Add(cy, hn::Add(hn::Mul(u, sin), cy_plus)));
    };
    // The index of each pixel of k .. k + n - 1 in `index`, and in `keep` all
    // ones where it lies within `held`, else zero (and index 0, any pixel).
    alignas(64) std::int32_t index[hn::MaxLanes(du)];
    alignas(64) std::uint32_t keep[hn::MaxLanes(du)];
    const auto place = [&](int k) {
        const auto sx = hn::Sub(hn::Combine(di, column(k + half), column(k)), left);
        const auto sy = hn::Sub(hn::Combine(di, row(k + half), row(k)), top);
        const auto inside = hn::And(hn::Lt(hn::BitCast(du, sx), w), hn::Lt(hn::BitCast(du, sy), h));
        hn::Store(hn::IfThenElseZero(hn::RebindMask(di, inside), hn::Add(hn::Mul(sy, wi), sx)), di, index);
        hn::Store(hn::VecFromMask(du, inside), du, keep);
    };
    auto* to = reinterpret_cast<std::uint32_t*>(out);
    for (int k = 0; k < count; k += n) {
        place(k);
        // The last pixels through the same lanes, those beyond the row's end
        // not written: they may be another thread's.
        const int pixels = std::min(n, count - k);
        for (int j = 0; j < pixels; ++j) {
            to[k + j] = words[index[j]] & keep[j];
        }
    }
}

#endif

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(TurnRow);

void turn_row(const std::uint8_t* rows, const Rect& held, const BackTurn& turn, double u0, double v, std::uint8_t* out,
              int count) {
    HWY_DYNAMIC_DISPATCH(TurnRow)(rows, held, turn, u0, v, out, count);
}

}  // namespace cobble
#endif
