// The rows of a matrix-shaper transform. Compiled once for each instruction
// set Highway targets; the entry points at the end pick the best one the
// processor supports.
//
// One pixel a vector of four 32-bit lanes, R, G, B and 0 of linear sRGB:
// for 8-bit samples the sum of the three rows of products its samples pick,
// one vector load each; for 16-bit ones the matrix's columns times the
// samples' linear light, each from its curve by a load of one value. The
// linear light, narrowed to 16 bits with saturation and so clipped, picks
// an entry of the output table for each channel, one byte load each. Loads
// of single values indexed by scalars cost less than the vector gathers of
// the processors these run on.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "colour/shaper_matrix_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <cstring>

#include "colour/samples16.h"
#include "colour/shaper_matrix_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// A pixel's lanes in one vector; where vectors are narrower (the scalar
// target), in as many as it takes, `lane` the first of each.
using DI = hn::CappedTag<std::int32_t, 4>;
using DF = hn::Rebind<float, DI>;
using DU = hn::Rebind<std::uint16_t, DI>;

static_assert(kLinearOne - 1 == 0xFFFF, "linear light clips as it narrows to 16 bits");

// The output table's entries of linear light `linear` (linear units, not yet
// clipped) to at[lane] on.
void store_entries(hn::Vec<DI> linear, std::uint16_t* at, std::size_t lane) {
    const DU du;
    const hn::Vec<DU> clipped = hn::DemoteTo(du, linear);
    const hn::Vec<DU> coarse = hn::Add(hn::ShiftRight<kCoarseShift>(clipped), hn::Set(du, std::uint16_t(kCoarseStart)));
    hn::Store(hn::Min(clipped, coarse), du, at + lane);
}

// RGBA bytes as little-endian words: R at bits 0 to 7, A at 24 to 31.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "RGBA bytes are read as little-endian words");

// The pixel of the entries at[0 .. 2] and the alpha `alpha` to out.
void store_pixel(const std::uint8_t* encode, const std::uint16_t* at, std::uint32_t alpha, std::uint8_t* out) {
    const std::uint32_t word = std::uint32_t(encode[at[0]]) | std::uint32_t(encode[at[1]]) << 8 |
                               std::uint32_t(encode[at[2]]) << 16 | alpha << 24;
    std::memcpy(out, &word, 4);
}

void ShaperRgba8Rows(const ShaperTables& t, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    const DI d;
    const std::int32_t* red = t.products;
    const std::int32_t* green = red + 256 * 4;
    const std::int32_t* blue = green + 256 * 4;
    const std::uint8_t* encode = t.encode;
    alignas(16) std::uint16_t at[4];
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* pixel = in + 4 * i;
        const std::uint32_t alpha = pixel[3];
        for (std::size_t lane = 0; lane < 3; lane += hn::Lanes(d)) {
            store_entries(hn::Add(hn::Add(hn::LoadU(d, red + 4 * std::size_t(pixel[0]) + lane),
                                          hn::LoadU(d, green + 4 * std::size_t(pixel[1]) + lane)),
                                  hn::LoadU(d, blue + 4 * std::size_t(pixel[2]) + lane)),
                          at, lane);
        }
        store_pixel(encode, at, alpha, out + 4 * i);
    }
}

std::size_t sample16(const std::uint8_t* p) { return std::size_t(p[0]) << 8 | p[1]; }

void ShaperRgb16Rows(const ShaperTables& t, const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                     std::size_t pixels) {
    const DF df;
    const float* red = t.curves;
    const float* green = red + 65536;
    const float* blue = green + 65536;
    const std::uint8_t* encode = t.encode;
    // Clipped first, the sums convert within range; times a power of 2,
    // exactly.
    const hn::Vec<DF> top = hn::Set(df, float(kLinearOne - 1) / float(kLinearOne));
    const hn::Vec<DF> one = hn::Set(df, float(kLinearOne));
    alignas(16) std::uint16_t at[4];
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* pixel = in + 2 * channels * i;
        const hn::Vec<DF> r = hn::Set(df, red[sample16(pixel)]);
        const hn::Vec<DF> g = hn::Set(df, green[sample16(pixel + 2)]);
        const hn::Vec<DF> b = hn::Set(df, blue[sample16(pixel + 4)]);
        const std::uint32_t alpha = channels == 4 ? round_to_8_bits(std::uint32_t(sample16(pixel + 6))) : 255;
        for (std::size_t lane = 0; lane < 3; lane += hn::Lanes(df)) {
            const float* column = t.columns + lane;
            const hn::Vec<DF> sum =
                hn::Add(hn::Add(hn::Mul(hn::LoadU(df, column), r), hn::Mul(hn::LoadU(df, column + 4), g)),
                        hn::Mul(hn::LoadU(df, column + 8), b));
            store_entries(hn::NearestInt(hn::Mul(hn::Min(hn::Max(sum, hn::Zero(df)), top), one)), at, lane);
        }
        store_pixel(encode, at, alpha, out + 4 * i);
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
