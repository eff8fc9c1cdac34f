#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// The inner loops of dividing back out of the resampler, and of
// premultiplying into the display's words, one row at a time. Each runs with
// the widest vector instructions the processor offers, chosen at run time, so
// one build serves every x86-64 machine. Callers check sizes; these trust them.

// The resampler's sums of premultiplied pixels (fixed_point.h) back to
// straight RGBA bytes: alpha rounded, colour divided by alpha and rounded, each
// clamped to 0..255; a pixel whose alpha rounds to 0 becomes (0, 0, 0, 0).
void unpremultiply_row(const std::int32_t* in, std::uint8_t* rgba, int pixels);

// Straight RGBA bytes to premultiplied 0xAARRGGBB words: c * a / 255 rounded.
void premultiply_argb_row(const std::uint8_t* rgba, std::uint32_t* out, int pixels);

// unpremultiply_row() then premultiply_argb_row(), in one pass: the rounding to
// straight bytes in between is kept, so the words are exactly those.
void unpremultiply_argb_row(const std::int32_t* in, std::uint32_t* out, int pixels);

// unpremultiply_row() and unpremultiply_argb_row() of the first `count` (1 to
// 4) of four interleaved rows, into out[0 .. count - 1].
void unpremultiply_interleaved(const std::int32_t* in, int count, std::uint8_t* const* rgba, int pixels);
void unpremultiply_argb_interleaved(const std::int32_t* in, int count, std::uint32_t* const* out, int pixels);

}  // namespace cobble
