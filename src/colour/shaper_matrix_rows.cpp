// The rows of a matrix-shaper transform. Compiled once for each instruction
// set Highway targets; the entry points at the end pick the best one the
// processor supports.
//
// One pixel a 32-bit lane: the three samples index the input curves, the
// linear values go through the matrix, and the clipped results index the
// output table. Whole vectors are converted in place; the tail goes through a
// vector of room, so that it gives the bits a full vector would.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "colour/shaper_matrix_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <algorithm>
#include <cstring>

#include "colour/samples16.h"
#include "colour/shaper_matrix_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Room for one vector of words on this target, for the tails.
constexpr std::size_t kMostLanes = HWY_MAX_BYTES / sizeof(std::uint32_t);

using D = hn::ScalableTag<std::uint32_t>;
using DI = hn::RebindToSigned<D>;
using DF = hn::Rebind<float, D>;
using V = hn::Vec<D>;
using VF = hn::Vec<DF>;

// The 8-bit sRGB values of linear light `v`, clipped to 0 .. 1.
V encode(const ShaperTables& t, VF v) {
    const DF df;
    const DI di;
    const VF clipped = hn::Min(hn::Max(v, hn::Zero(df)), hn::Set(df, 1.0f));
    const VF at = hn::Add(hn::Mul(clipped, hn::Set(df, float(kEncodeSteps))), hn::Set(df, 0.5f));
    return hn::BitCast(D(),
                       hn::GatherIndex(di, reinterpret_cast<const std::int32_t*>(t.encode), hn::ConvertTo(di, at)));
}

// Row `row` of the matrix applied to the linear channels.
VF product(const ShaperTables& t, int row, VF r, VF g, VF b) {
    const DF df;
    const float* m = t.matrix + 3 * row;
    return hn::Add(hn::Add(hn::Mul(hn::Set(df, m[0]), r), hn::Mul(hn::Set(df, m[1]), g)),
                   hn::Mul(hn::Set(df, m[2]), b));
}

// The samples, each an index into its curve, to 8-bit sRGB at bits 0, 8 and
// 16 of each lane.
V convert(const ShaperTables& t, V r, V g, V b) {
    const DF df;
    const DI di;
    const VF lr = hn::GatherIndex(df, t.curves, hn::BitCast(di, r));
    const VF lg = hn::GatherIndex(df, t.curves + t.curve_size, hn::BitCast(di, g));
    const VF lb = hn::GatherIndex(df, t.curves + 2 * t.curve_size, hn::BitCast(di, b));
    return hn::Or(hn::Or(encode(t, product(t, 0, lr, lg, lb)), hn::ShiftLeft<8>(encode(t, product(t, 1, lr, lg, lb)))),
                  hn::ShiftLeft<16>(encode(t, product(t, 2, lr, lg, lb))));
}

// RGBA bytes as little-endian words: R at bits 0 to 7, A at 24 to 31.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "RGBA bytes are read as little-endian words");

V convert_words(const ShaperTables& t, V words) {
    const D d;
    const V byte = hn::Set(d, 0xFF);
    const V rgb = convert(t, hn::And(words, byte), hn::And(hn::ShiftRight<8>(words), byte),
                          hn::And(hn::ShiftRight<16>(words), byte));
    return hn::Or(rgb, hn::And(words, hn::Set(d, 0xFF000000u)));
}

void ShaperRgba8Rows(const ShaperTables& t, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + n <= pixels; i += n) {
        const V words = hn::LoadU(d, reinterpret_cast<const std::uint32_t*>(in + 4 * i));
        hn::StoreU(convert_words(t, words), d, reinterpret_cast<std::uint32_t*>(out + 4 * i));
    }
    if (i == pixels) return;
    alignas(HWY_MAX_BYTES) std::uint32_t tail[kMostLanes] = {};
    std::memcpy(tail, in + 4 * i, 4 * (pixels - i));
    hn::Store(convert_words(t, hn::Load(d, tail)), d, tail);
    std::memcpy(out + 4 * i, tail, 4 * (pixels - i));
}

// A vector of pixels at a time: the big-endian samples gathered into lanes
// (the last pixel repeated past the end), converted, and written as RGBA.
void ShaperRgb16Rows(const ShaperTables& t, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                     std::size_t pixels) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    alignas(HWY_MAX_BYTES) std::uint32_t samples[4][kMostLanes];
    alignas(HWY_MAX_BYTES) std::uint32_t alpha[kMostLanes];
    alignas(HWY_MAX_BYTES) std::uint32_t words[kMostLanes];
    for (std::size_t i = 0; i < pixels; i += n) {
        const std::size_t run = std::min(n, pixels - i);
        spread_samples16(in, channels, i, run, n, samples);
        for (std::size_t k = 0; k < n; ++k) alpha[k] = (samples[3][k] * 255 + 32767) / 65535 << 24;
        const V rgb = convert(t, hn::Load(d, samples[0]), hn::Load(d, samples[1]), hn::Load(d, samples[2]));
        hn::Store(hn::Or(rgb, hn::Load(d, alpha)), d, words);
        std::memcpy(out + 4 * i, words, 4 * run);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(ShaperRgba8Rows);
HWY_EXPORT(ShaperRgb16Rows);

void shaper_rgba8_rows(const ShaperTables& tables, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    HWY_DYNAMIC_DISPATCH(ShaperRgba8Rows)(tables, in, out, pixels);
}

void shaper_rgb16_rows(const ShaperTables& tables, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                       std::size_t pixels) {
    HWY_DYNAMIC_DISPATCH(ShaperRgb16Rows)(tables, in, channels, out, pixels);
}

}  // namespace cobble
#endif
