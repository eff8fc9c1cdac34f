// The rows of a composite of converted layers. Compiled once for each
// instruction set Highway targets; the entry points at the end pick the best
// one the processor supports.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this file again by this path for each further target, so the path must
// follow the file if it moves.
#define HWY_TARGET_INCLUDE "pixels/opaque_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/opaque_rows.h"

HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<std::uint32_t>;

// The scalar twin of one vector lane in TakeOpaqueRows; the two must agree, or a row's tail would
// differ from its start. For `over` 0x80102030 alpha is 128: `blended` becomes ~0 and `out` stays
// as it was.
void take_opaque_pixel(std::uint32_t over, std::uint32_t converted, std::uint32_t& out, std::uint32_t& blended) {
    const std::uint32_t alpha = over >> 24;
    if (alpha == 255) {
        out = converted;
        blended = 0;
    } else if (alpha != 0) {
        blended = ~0u;
    }
}

void TakeOpaqueRows(const std::uint32_t* over, const std::uint32_t* converted, std::uint32_t* out,
                    std::uint32_t* blended, std::size_t count) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    const auto full = hn::Set(d, 255);
    std::size_t i = 0;
    // Whole vectors only, so no load or store passes `count`; the scalar loop takes the fewer than
    // n pixels left.
    for (; i + n <= count; i += n) {
        const auto alpha = hn::ShiftRight<24>(hn::LoadU(d, over + i));
        const auto opaque = hn::Eq(alpha, full);
        const auto clear = hn::Eq(alpha, hn::Zero(d));
        // Lanes that are not opaque get their own old value stored back, so `out` must already
        // hold what lies below.
        hn::StoreU(hn::IfThenElse(opaque, hn::LoadU(d, converted + i), hn::LoadU(d, out + i)), d, out + i);
        // Two selects cover three cases: for alpha 0, 128 and 255 over an old mark m, `was` is m,
        // ~0, ~0, and zeroing the opaque lanes then leaves m, ~0, 0.
        const auto was = hn::IfThenElse(clear, hn::LoadU(d, blended + i), hn::Set(d, ~0u));
        hn::StoreU(hn::IfThenZeroElse(opaque, was), d, blended + i);
    }
    for (; i < count; ++i) take_opaque_pixel(over[i], converted[i], out[i], blended[i]);
}

// Opaque pixels are marked too, and no mark is ever cleared here, unlike in TakeOpaqueRows.
void MarkColouredRows(const std::uint32_t* over, std::uint32_t* blended, std::size_t count) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + n <= count; i += n) {
        const auto clear = hn::Eq(hn::ShiftRight<24>(hn::LoadU(d, over + i)), hn::Zero(d));
        hn::StoreU(hn::IfThenElse(clear, hn::LoadU(d, blended + i), hn::Set(d, ~0u)), d, blended + i);
    }
    for (; i < count; ++i) blended[i] = over[i] >> 24 != 0 ? ~0u : blended[i];
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

// Builds the table of per-target versions that HWY_DYNAMIC_DISPATCH looks up below, so it must
// come before the entry points.
HWY_EXPORT(TakeOpaqueRows);
HWY_EXPORT(MarkColouredRows);

void take_opaque_rows(const std::uint32_t* over, const std::uint32_t* converted, std::uint32_t* out,
                      std::uint32_t* blended, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(TakeOpaqueRows)(over, converted, out, blended, count);
}

void mark_coloured_rows(const std::uint32_t* over, std::uint32_t* blended, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(MarkColouredRows)(over, blended, count);
}

}  // namespace cobble
#endif
