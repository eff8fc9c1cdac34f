// The rows of a look (look-inl.h). Compiled once for each instruction set
// Highway targets; the entry point at the end picks the best one the
// processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/look_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/look-inl.h"
#include "pixels/look_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {

void LookRows(const Look& look, const std::uint8_t* const* in, int rows, std::uint8_t* out, std::size_t stride,
              std::size_t pixels) {
    with_look_spans(look, [&](const auto span) {
        for (int k = 0; k < rows; ++k) span(in[k], out + std::size_t(k) * stride, pixels);
    });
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
