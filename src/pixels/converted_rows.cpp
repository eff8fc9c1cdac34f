// The rows of a composite of converted layers. Compiled once for each
// instruction set Highway targets; the entry points at the end pick the best
// one the processor supports.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here once for each target, so the path must stay this
// file's own or the per-target copies are built from something else.
#define HWY_TARGET_INCLUDE "pixels/converted_rows.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

#include "pixels/converted_rows.h"

// Highway turns on the target's instructions for functions between this macro and
// HWY_AFTER_NAMESPACE, so every kernel has to stay between them.
HWY_BEFORE_NAMESPACE();
namespace cobble {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<std::uint32_t>;

constexpr std::uint32_t kColour = 0x00FFFFFFu;

// The scalar form of one CoverConvertedRows lane, and the two must agree bit for bit. For example,
// 0x80112233 over a word marked 0xFF gives 0xFE112233, while over one marked 0xFE it gives 0. A
// later opaque pixel makes such a 0 kCovered again.
std::uint32_t cover_pixel(std::uint32_t converted, std::uint32_t out) {
    const std::uint32_t alpha = converted >> 24;
    if (alpha == 0) return out;
    if (alpha == 255 || out >> 24 == kOverBackground) return (converted & kColour) | kCovered << 24;
    return kUnconverted;
}

void CoverConvertedRows(const std::uint32_t* converted, std::uint32_t* out, std::size_t count) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    const auto colour = hn::Set(d, kColour), covered = hn::Set(d, kCovered << 24);
    std::size_t i = 0;
    for (; i + n <= count; i += n) {
        const auto over = hn::LoadU(d, converted + i);
        const auto under = hn::LoadU(d, out + i);
        const auto alpha = hn::ShiftRight<24>(over);
        // Also true for a clear pixel over the background, which is why alpha 0 is tested last, at
        // the store.
        const auto take =
            hn::Or(hn::Eq(alpha, hn::Set(d, 255)), hn::Eq(hn::ShiftRight<24>(under), hn::Set(d, kOverBackground)));
        // Lanes outside `take` become 0, which is right only while kUnconverted is the all-zero
        // word.
        const auto blended = hn::IfThenElseZero(take, hn::Or(hn::And(over, colour), covered));
        hn::StoreU(hn::IfThenElse(hn::Eq(alpha, hn::Zero(d)), under, blended), d, out + i);
    }
    for (; i < count; ++i) out[i] = cover_pixel(converted[i], out[i]);
}

// The composite's word over `under` (a converted word with its mark) of a
// layer's converted word `over`, opaque, and whether it is still to be
// converted.
template <class V>
V composed(V over, V under, hn::Mask<D>& unconverted) {
    const D d;
    const auto alpha = hn::ShiftRight<24>(over);
    const auto clear = hn::Eq(alpha, hn::Zero(d));
    const auto take =
        hn::Or(hn::Eq(alpha, hn::Set(d, 255)), hn::Eq(hn::ShiftRight<24>(under), hn::Set(d, kOverBackground)));
    // A lane is left over when its alpha is not 0 and `take` fails, such as alpha 0x80 over
    // kCovered.
    unconverted = hn::AndNot(clear, hn::Not(take));
    return hn::Or(hn::IfThenElse(clear, under, over), hn::Set(d, 0xFF000000u));
}

// Adds to the caller's running count, so the tail continues the total of the vector loop.
std::uint32_t composed_pixel(std::uint32_t over, std::uint32_t under, std::size_t& unconverted) {
    const std::uint32_t alpha = over >> 24;
    if (alpha == 0) return under | 0xFF000000u;
    unconverted += alpha != 255 && under >> 24 != kOverBackground;
    return over | 0xFF000000u;
}

std::size_t ComposeConvertedRows(const std::uint32_t* converted, const std::uint32_t* under, std::uint32_t* out,
                                 std::size_t count) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    std::size_t unconverted = 0, i = 0;
    for (; i + n <= count; i += n) {
        hn::Mask<D> left;
        hn::StoreU(composed(hn::LoadU(d, converted + i), hn::LoadU(d, under + i), left), d, out + i);
        unconverted += hn::CountTrue(d, left);
    }
    for (; i < count; ++i) out[i] = composed_pixel(converted[i], under[i], unconverted);
    return unconverted;
}

// The old alpha byte of `out` is dropped, so a kUnconverted word would be marked as converted; the
// words must all be converted beforehand.
void MarkBackgroundRows(const std::uint32_t* composite, std::uint32_t background, std::uint32_t* out,
                        std::size_t count) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    const auto colour = hn::Set(d, kColour), bg = hn::Set(d, background);
    const auto over_background = hn::Set(d, kOverBackground << 24), covered = hn::Set(d, kCovered << 24);
    std::size_t i = 0;
    for (; i + n <= count; i += n) {
        // The whole word is compared, alpha included, so `background` must carry the same alpha
        // byte as the composite's words.
        const auto mark = hn::IfThenElse(hn::Eq(hn::LoadU(d, composite + i), bg), over_background, covered);
        hn::StoreU(hn::Or(hn::And(hn::LoadU(d, out + i), colour), mark), d, out + i);
    }
    for (; i < count; ++i)
        out[i] = (out[i] & kColour) | (composite[i] == background ? kOverBackground : kCovered) << 24;
}

// Calls with `unconverted` alternating, each starting where the last one stopped, give the bounds
// of runs of words to convert.
std::size_t FindAlphaZero(const std::uint32_t* words, std::size_t count, bool unconverted) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + n <= count; i += n) {
        const auto zero = hn::Eq(hn::ShiftRight<24>(hn::LoadU(d, words + i)), hn::Zero(d));
        const auto wanted = unconverted ? zero : hn::Not(zero);
        // FindFirstTrue gives -1 when no lane matches, hence the signed type.
        const std::intptr_t first = hn::FindFirstTrue(d, wanted);
        if (first >= 0) return i + std::size_t(first);
    }
    for (; i < count; ++i) {
        if ((words[i] >> 24 == 0) == unconverted) return i;
    }
    return count;
}

std::size_t OpaqueRows(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    const D d;
    const std::size_t n = hn::Lanes(d);
    const auto opaque = hn::Set(d, 0xFF000000u);
    std::size_t unconverted = 0, i = 0;
    for (; i + n <= count; i += n) {
        const auto words = hn::LoadU(d, in + i);
        // Counted from the loaded words, before alpha is overwritten, so the count also holds when
        // `out` is `in`.
        unconverted += hn::CountTrue(d, hn::Eq(hn::ShiftRight<24>(words), hn::Zero(d)));
        hn::StoreU(hn::Or(words, opaque), d, out + i);
    }
    for (; i < count; ++i) {
        unconverted += in[i] >> 24 == 0;
        out[i] = in[i] | 0xFF000000u;
    }
    return unconverted;
}

}  // namespace HWY_NAMESPACE
}  // namespace cobble
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace cobble {

// Each export builds the table of one kernel's per-target versions, from which
// HWY_DYNAMIC_DISPATCH picks; a new kernel needs its own line here.
HWY_EXPORT(CoverConvertedRows);
HWY_EXPORT(ComposeConvertedRows);
HWY_EXPORT(MarkBackgroundRows);
HWY_EXPORT(FindAlphaZero);
HWY_EXPORT(OpaqueRows);

void cover_converted_rows(const std::uint32_t* converted, std::uint32_t* out, std::size_t count) {
    HWY_DYNAMIC_DISPATCH(CoverConvertedRows)(converted, out, count);
}

std::size_t compose_converted_rows(const std::uint32_t* converted, const std::uint32_t* under, std::uint32_t* out,
                                   std::size_t count) {
    return HWY_DYNAMIC_DISPATCH(ComposeConvertedRows)(converted, under, out, count);
}

void mark_background_rows(const std::uint32_t* composite, std::uint32_t background, std::uint32_t* out,
                          std::size_t count) {
    HWY_DYNAMIC_DISPATCH(MarkBackgroundRows)(composite, background, out, count);
}

std::size_t find_alpha_zero(const std::uint32_t* words, std::size_t count, bool unconverted) {
    return HWY_DYNAMIC_DISPATCH(FindAlphaZero)(words, count, unconverted);
}

std::size_t opaque_rows(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    return HWY_DYNAMIC_DISPATCH(OpaqueRows)(in, out, count);
}

}  // namespace cobble
#endif
