#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The rows of a composite made from converted layers: the canvas's frame in
// the display's colours, each layer's pixels converted once as they blend
// over the opaque background. Where a layer's premultiplied 32-bit ARGB pixel
// is opaque, or lies over a pixel that is the background's, the composite is
// that converted pixel; where its alpha is 0 the composite stays what lies
// below it; elsewhere it needs the blend, converted anew.
//
// A layer's converted words keep the layer's alpha, so that they alone say
// which case a pixel is. The composite's words say in their alpha byte what
// they hold: kOverBackground, the conversion of a pixel whose sRGB value is
// the background's; kCovered, the conversion of another; kUnconverted (the
// whole word 0), a blend still to be converted. With the widest vector
// instructions the processor offers, chosen at run time.
inline constexpr std::uint32_t kOverBackground = 0xFF;
inline constexpr std::uint32_t kCovered = 0xFE;
inline constexpr std::uint32_t kUnconverted = 0;

// For `count` pixels of a layer's converted words, `converted`, over `out`:
// where the layer's alpha is 255, or is not 0 over kOverBackground, `out`
// takes the converted colour, kCovered; where it is not 0 over anything
// else, `out` becomes kUnconverted; where it is 0 nothing changes.
void cover_converted_rows(const std::uint32_t* converted, std::uint32_t* out, std::size_t count);

// The frame's words, opaque, where one layer lies over a composite: `out`
// is `converted`'s colour where cover_converted_rows() would take it and
// `under`'s where the layer's alpha is 0. Returns how many pixels are left
// to convert, whose words mean nothing.
std::size_t compose_converted_rows(const std::uint32_t* converted, const std::uint32_t* under, std::uint32_t* out,
                                   std::size_t count);

// Marks `count` converted words of a composite, `out`, kOverBackground where
// the composite's sRGB word, `composite`, is `background`, and kCovered
// elsewhere.
void mark_background_rows(const std::uint32_t* composite, std::uint32_t background, std::uint32_t* out,
                          std::size_t count);

// The first of `count` words whose alpha is 0 (`unconverted`) or is not,
// `count` when there is none.
std::size_t find_alpha_zero(const std::uint32_t* words, std::size_t count, bool unconverted);

// `count` words with alpha 255, as the screen is given them; returns how
// many of `in` had alpha 0.
std::size_t opaque_rows(const std::uint32_t* in, std::uint32_t* out, std::size_t count);

}  // namespace cobble
