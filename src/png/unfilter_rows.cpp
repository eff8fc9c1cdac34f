// The PNG filters undone. Compiled once for each instruction set Highway
// targets; the entry point at the end picks the best one the processor
// supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "png/unfilter_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include <cstdlib>
#include <cstring>

#include "png/unfilter_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Up depends on the row above alone, so it takes whole vectors.
void unfilter_up(const std::uint8_t* in, const std::uint8_t* previous, std::uint8_t* out, std::size_t bytes) {
    std::size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t n = hn::Lanes(d);
    for (; i + n <= bytes; i += n) hn::StoreU(hn::Add(hn::LoadU(d, in + i), hn::LoadU(d, previous + i)), d, out + i);
#endif
    for (; i < bytes; ++i) out[i] = std::uint8_t(in[i] + previous[i]);
}

#if HWY_TARGET == HWY_SCALAR

std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

void unfilter_left(PngFilter filter, const std::uint8_t* in, const std::uint8_t* previous, std::uint8_t* out,
                   std::size_t bytes, int pixel_bytes) {
    const std::size_t step = std::size_t(pixel_bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        const int a = i >= step ? out[i - step] : 0;
        const int b = previous[i];
        const int c = i >= step ? previous[i - step] : 0;
        const int predicted = filter == PngFilter::sub       ? a
                              : filter == PngFilter::average ? (a + b) / 2
                                                             : paeth(a, b, c);
        out[i] = std::uint8_t(in[i] + predicted);
    }
}

#else

// Sub, Average and Paeth predict each pixel from the one to its left as
// unfiltered, so a row is a chain of pixels: each step takes one pixel, all
// its bytes in lanes of one vector. A step loads and stores 8 bytes, past the
// pixel's own; the next step writes over the extra ones, and the last step's
// land in the padding.
void unfilter_left(PngFilter filter, const std::uint8_t* in, const std::uint8_t* previous, std::uint8_t* out,
                   std::size_t bytes, int pixel_bytes) {
    const hn::FixedTag<std::uint8_t, 8> d8;
    const hn::FixedTag<std::int16_t, 8> d16;
    const std::size_t step = std::size_t(pixel_bytes);
    auto left = hn::Zero(d8);
    switch (filter) {
        case PngFilter::sub:
            for (std::size_t i = 0; i < bytes; i += step) {
                left = hn::Add(hn::LoadU(d8, in + i), left);
                hn::StoreU(left, d8, out + i);
            }
            return;
        case PngFilter::average: {
            // (a + b) / 2 rounded down: the rounded-up average less the bit
            // lost when the sum is odd.
            const auto one = hn::Set(d8, 1);
            for (std::size_t i = 0; i < bytes; i += step) {
                const auto up = hn::LoadU(d8, previous + i);
                const auto mean = hn::Sub(hn::AverageRound(left, up), hn::And(hn::Xor(left, up), one));
                left = hn::Add(hn::LoadU(d8, in + i), mean);
                hn::StoreU(left, d8, out + i);
            }
            return;
        }
        case PngFilter::paeth: {
            auto a = hn::Zero(d16);
            auto c = hn::Zero(d16);
            for (std::size_t i = 0; i < bytes; i += step) {
                const auto b = hn::PromoteTo(d16, hn::LoadU(d8, previous + i));
                const auto pa = hn::Abs(hn::Sub(b, c));
                const auto pb = hn::Abs(hn::Sub(a, c));
                const auto pc = hn::Abs(hn::Add(hn::Sub(a, c), hn::Sub(b, c)));
                // pa <= pb && pa <= pc takes a, else pb <= pc takes b.
                const auto not_a = hn::Or(hn::Gt(pa, pb), hn::Gt(pa, pc));
                const auto predicted = hn::IfThenElse(not_a, hn::IfThenElse(hn::Gt(pb, pc), c, b), a);
                const auto value = hn::Add(hn::LoadU(d8, in + i), hn::DemoteTo(d8, predicted));
                hn::StoreU(value, d8, out + i);
                a = hn::PromoteTo(d16, value);
                c = b;
            }
            return;
        }
        case PngFilter::none:
        case PngFilter::up: return;
    }
}

#endif

void UnfilterRow(PngFilter filter, const std::uint8_t* in, const std::uint8_t* previous, std::uint8_t* out,
                 std::size_t bytes, int pixel_bytes) {
    switch (filter) {
        case PngFilter::none: std::memcpy(out, in, bytes); return;
        case PngFilter::up: unfilter_up(in, previous, out, bytes); return;
        case PngFilter::sub:
        case PngFilter::average:
        case PngFilter::paeth: unfilter_left(filter, in, previous, out, bytes, pixel_bytes); return;
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(UnfilterRow);

void unfilter_row(PngFilter filter, const std::uint8_t* in, const std::uint8_t* previous, std::uint8_t* out,
                  std::size_t bytes, int pixel_bytes) {
    HWY_DYNAMIC_DISPATCH(UnfilterRow)(filter, in, previous, out, bytes, pixel_bytes);
}

}  // namespace cobble
#endif
