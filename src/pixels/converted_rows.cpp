// The rows of a composite of converted layers. Compiled once for each
// instruction set Highway targets; the entry points at the end pick the best
// one the processor supports.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pixels/converted_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/converted_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<std::uint32_t>;

void take_converted_pixel(std::uint32_t over, std::uint32_t converted, std::uint32_t& out, std::uint32_t& state) {
    const std::uint32_t alpha = over >> 24;
    if (alpha == 0) return;
    if (alpha == 255 || state == 0) {
        out = converted;
        state = kCovered;
    } else {
        state = kBlended;
    }
}

void TakeConvertedRows(const std::uint32_t* over, const std::uint32_t* converted, std::uint32_t* out,
                       std::uint32_t* state, std::size_t count) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + n <= count; i += n) {
        const auto alpha = hn::ShiftRight<24>(hn::LoadU(d, over + i));
        const auto was = hn::LoadU(d, state + i);
        const auto clear = hn::Eq(alpha, hn::Zero(d));
        const auto take = hn::AndNot(clear, hn::Or(hn::Eq(alpha, hn::Set(d, 255)), hn::Eq(was, hn::Zero(d))));
        hn::StoreU(hn::IfThenElse(take, hn::LoadU(d, converted + i), hn::LoadU(d, out + i)), d, out + i);
        const auto now = hn::IfThenElse(take, hn::Set(d, kCovered), hn::Set(d, kBlended));
        hn::StoreU(hn::IfThenElse(clear, was, now), d, state + i);
    }
    for (; i < count; ++i) take_converted_pixel(over[i], converted[i], out[i], state[i]);
}

void MarkColouredRows(const std::uint32_t* over, std::uint32_t* state, std::size_t count) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + n <= count; i += n) {
        const auto clear = hn::Eq(hn::ShiftRight<24>(hn::LoadU(d, over + i)), hn::Zero(d));
        hn::StoreU(hn::IfThenElse(clear, hn::LoadU(d, state + i), hn::Set(d, kBlended)), d, state + i);
    }
    for (; i < count; ++i) state[i] = over[i] >> 24 != 0 ? kBlended : state[i];
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

HWY_EXPORT(TakeConvertedRows);
HWY_EXPORT(MarkColouredRows);

void take_converted_rows(const std::uint32_t* over, const std::uint32_t* converted, std::uint32_t* out,
                         std::uint32_t* state, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(TakeConvertedRows)(over, converted, out, state, count);
}

void mark_coloured_rows(const std::uint32_t* over, std::uint32_t* state, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(MarkColouredRows)(over, state, count);
}

}  // namespace cobble
#endif
