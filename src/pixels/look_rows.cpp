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

void LookRows(const Look& look, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    const std::size_t bytes = pixels * 4;
    std::size_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    if (look.identity()) {
        if (in != out) std::copy_n(in, bytes, out);
        return;
    }
    const LookD8 d8;
    const std::size_t n = hn::Lanes(d8);
    if (look.fill && !look.map.identity() && !look.map.single_step()) {
        // The fill and the table in two passes over runs that stay in the
        // first-level cache: in one, their constants do not fit the
        // registers.
        const LookKind<true, false, false> fill{LookLanes(look)};
        const LookKind<false, false, true> table{LookLanes(look)};
        constexpr std::size_t run = 4096;  // a multiple of every vector's bytes
        const std::size_t whole = bytes / n * n;
        while (i < whole) {
            const std::size_t end = std::min(whole, i + run);
            for (std::size_t j = i; j < end; j += n) hn::StoreU(fill(hn::LoadU(d8, in + j)), d8, out + j);
            for (std::size_t j = i; j < end; j += n) hn::StoreU(table(hn::LoadU(d8, out + j)), d8, out + j);
            i = end;
        }
    } else {
        with_look_kind(look, [&](const auto kind) {
            for (; i + n <= bytes; i += n) hn::StoreU(kind(hn::LoadU(d8, in + i)), d8, out + i);
        });
    }
#endif
    for (; i < bytes; i += 4) look_pixel(look, in + i, out + i);
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(LookRows);

void look_rows(const Look& look, const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
    HWY_DYNAMIC_DISPATCH(LookRows)(look, in, out, pixels);
}

}  // namespace cobble
#endif
