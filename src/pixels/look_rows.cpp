// The rows of a look (look-inl.h). Compiled once for each instruction set
// Highway targets; the entry point at the end picks the best one the
// processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/look_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/look-inl.h"
#include "pixels/look_rows.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {

// Row k of `rows`: the `pixels` pixels of in[k] into out + k * stride, the
// look's lanes made once for all of them.
void LookRows(const Look& look, const std::uint8_t* const* in, int rows, std::uint8_t* out, std::size_t stride,
              std::size_t pixels) {
    const std::size_t bytes = pixels * 4;
    const auto by_pixel = [&](const std::uint8_t* from, std::uint8_t* to, std::size_t i) {
        for (; i < bytes; i += 4) look_pixel(look, from + i, to + i);
    };
#if HWY_TARGET == HWY_SCALAR
    for (int k = 0; k < rows; ++k) by_pixel(in[k], out + std::size_t(k) * stride, 0);
#else
    if (look.identity()) {
        for (int k = 0; k < rows; ++k) {
            if (in[k] != out + std::size_t(k) * stride) std::copy_n(in[k], bytes, out + std::size_t(k) * stride);
        }
        return;
    }
    const LookD8 d8;
    const std::size_t n = hn::Lanes(d8);
    const std::size_t whole = bytes / n * n;
    if (look.fill && !look.map.identity() && look.map.arithmetic_steps().empty()) {
        // The fill and the table in two passes over runs that stay in the
        // first-level cache: in one, their constants do not fit the
        // registers.
        const LookKind<true, false, false> fill{LookLanes(look)};
        const LookKind<false, false, true> table{LookLanes(look)};
        constexpr std::size_t run = 4096;  // a multiple of every vector's bytes
        for (int k = 0; k < rows; ++k) {
            const std::uint8_t* from = in[k];
            std::uint8_t* to = out + std::size_t(k) * stride;
            for (std::size_t i = 0; i < whole; i += run) {
                const std::size_t end = std::min(whole, i + run);
                for (std::size_t j = i; j < end; j += n) hn::StoreU(fill(hn::LoadU(d8, from + j)), d8, to + j);
                for (std::size_t j = i; j < end; j += n) hn::StoreU(table(hn::LoadU(d8, to + j)), d8, to + j);
            }
            by_pixel(from, to, whole);
        }
        return;
    }
    with_look_kind(look, [&](const auto kind) {
        for (int k = 0; k < rows; ++k) {
            const std::uint8_t* from = in[k];
            std::uint8_t* to = out + std::size_t(k) * stride;
            for (std::size_t i = 0; i < whole; i += n) hn::StoreU(kind(hn::LoadU(d8, from + i)), d8, to + i);
            by_pixel(from, to, whole);
        }
    });
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(LookRows);

void look_rows(const Look& look, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    HWY_DYNAMIC_DISPATCH(LookRows)(look, &in, 1, out, 0, pixels);
}

void look_rows(const Look& look, const std::uint8_t* const* in, int rows, std::uint8_t* out, std::size_t stride,
               std::size_t pixels) {
    HWY_DYNAMIC_DISPATCH(LookRows)(look, in, rows, out, stride, pixels);
}

}  // namespace cobble
#endif
