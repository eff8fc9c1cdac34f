// The rows of a matrix-shaper transform. Compiled once for each instruction
// set Highway targets; the entry points at the end pick the best one the
// processor supports.
//
// 8-bit samples take one pixel a vector of four 32-bit lanes (R, G, B and
// 0): each sample picks its channel's row of products with one load, and
// the three rows' sum is the pixel's linear sRGB. 16-bit samples take one
// pixel a lane: the samples index the curves, and the linear values go
// through the matrix. Either way the clipped linear light picks an entry of
// the output table, one byte load a channel: lookups of single values cost
// less than the vector gathers of the processors these run on.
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

// Room for one vector of words on this target.
constexpr std::size_t kMostLanes = HWY_MAX_BYTES / sizeof(std::uint32_t);

// Linear light in linear units, clipped to 0 .. kLinearOne - 1, to its
// entry of the output table.
template <class D>
hn::Vec<D> encode_indices(D d, hn::Vec<D> clipped) {
    using T = hn::TFromD<D>;
    return hn::Min(clipped, hn::Add(hn::ShiftRight<kCoarseShift>(clipped), hn::Set(d, T(kCoarseStart))));
}

// RGBA bytes as little-endian words: R at bits 0 to 7, A at 24 to 31.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "RGBA bytes are read as little-endian words");

template <typename Index>
std::uint32_t encoded_word(const std::uint8_t* encode, Index r, Index g, Index b) {
    return std::uint32_t(encode[r]) | std::uint32_t(encode[g]) << 8 | std::uint32_t(encode[b]) << 16;
}

void ShaperRgba8Rows(const ShaperTables& t, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    // A pixel's three sums in one vector; where vectors are narrower (the
    // scalar target), in as many as it takes. Narrowed to 16 bits, they
    // saturate to 0 .. kLinearOne - 1: clipped as they narrow.
    const hn::CappedTag<std::int32_t, 4> d;
    const hn::Rebind<std::uint16_t, decltype(d)> du;
    static_assert(kLinearOne - 1 == 0xFFFF, "linear light clips as it narrows to 16 bits");
    const std::size_t n = hn::Lanes(d);
    const std::int32_t* red = t.products;
    const std::int32_t* green = red + 256 * 4;
    const std::int32_t* blue = green + 256 * 4;
    const std::uint8_t* encode = t.encode;
    alignas(16) std::uint16_t at[4];
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* pixel = in + 4 * i;
        const std::uint32_t alpha = std::uint32_t(pixel[3]) << 24;
        for (std::size_t lane = 0; lane < 3; lane += n) {
            const auto linear = hn::Add(hn::Add(hn::LoadU(d, red + 4 * std::size_t(pixel[0]) + lane),
                                                hn::LoadU(d, green + 4 * std::size_t(pixel[1]) + lane)),
                                        hn::LoadU(d, blue + 4 * std::size_t(pixel[2]) + lane));
            const auto clipped = hn::DemoteTo(du, linear);
            hn::Store(hn::Min(clipped,
                              hn::Add(hn::ShiftRight<kCoarseShift>(clipped), hn::Set(du, std::uint16_t(kCoarseStart)))),
                      du, at + lane);
        }
        const std::uint32_t word = encoded_word(encode, at[0], at[1], at[2]) | alpha;
        std::memcpy(out + 4 * i, &word, 4);
    }
}

using D = hn::ScalableTag<std::int32_t>;
using DF = hn::Rebind<float, D>;
using VF = hn::Vec<DF>;

// Row `row` of the matrix applied to the linear channels, in linear units
// clipped to 0 .. kLinearOne - 1.
hn::Vec<D> product(const ShaperTables& t, int row, VF r, VF g, VF b) {
    const DF df;
    const float* m = t.matrix + 3 * row;
    const VF sum =
        hn::Add(hn::Add(hn::Mul(hn::Set(df, m[0]), r), hn::Mul(hn::Set(df, m[1]), g)), hn::Mul(hn::Set(df, m[2]), b));
    // Clipped first, the sum converts within range; times a power of 2, exactly.
    const VF clipped = hn::Min(hn::Max(sum, hn::Zero(df)), hn::Set(df, float(kLinearOne - 1) / float(kLinearOne)));
    return hn::NearestInt(hn::Mul(clipped, hn::Set(df, float(kLinearOne))));
}

// A vector of pixels at a time: the big-endian samples gathered into lanes
// (the last pixel repeated past the end), converted, and written as RGBA.
void ShaperRgb16Rows(const ShaperTables& t, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                     std::size_t pixels) {
    const D d;
    const DF df;
    const std::size_t n = hn::Lanes(d);
    alignas(HWY_MAX_BYTES) std::uint32_t samples[4][kMostLanes];
    alignas(HWY_MAX_BYTES) std::int32_t at[3][kMostLanes];
    for (std::size_t i = 0; i < pixels; i += n) {
        const std::size_t run = std::min(n, pixels - i);
        spread_samples16(in, channels, i, run, n, samples);
        const VF r = hn::GatherIndex(df, t.curves, hn::Load(d, reinterpret_cast<const std::int32_t*>(samples[0])));
        const VF g =
            hn::GatherIndex(df, t.curves + 65536, hn::Load(d, reinterpret_cast<const std::int32_t*>(samples[1])));
        const VF b =
            hn::GatherIndex(df, t.curves + 2 * 65536, hn::Load(d, reinterpret_cast<const std::int32_t*>(samples[2])));
        for (int row = 0; row < 3; ++row) hn::Store(encode_indices(d, product(t, row, r, g, b)), d, at[row]);
        for (std::size_t k = 0; k < run; ++k) {
            const std::uint32_t alpha = (samples[3][k] * 255 + 32767) / 65535 << 24;
            const std::uint32_t word = encoded_word(t.encode, at[0][k], at[1][k], at[2][k]) | alpha;
            std::memcpy(out + 4 * (i + k), &word, 4);
        }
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
