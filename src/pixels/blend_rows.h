#pragma once

#include <cstddef>
#include <cstdint>

namespace cobble {

// Blends `count` premultiplied 32-bit ARGB pixels of `over` onto those of
// `under`, in place: each channel c of a pixel under one whose alpha is a
// becomes over[c] + (under[c] * (255 - a) + 127) / 255 rounded down, the one
// rule every composite of the canvas is made by, exactly, in vector lanes
// and scalar tails alike. Pixels are valid premultiplied ones (no channel
// above its alpha), so no sum exceeds 255. With the widest vector
// instructions the processor offers, chosen at run time.
void blend_over_rows(const std::uint32_t* over, std::uint32_t* under, std::size_t count);

// The same blend written to `out` (which may be `under` itself), `under`
// only read: a copy and a blend in one pass over the memory.
void blend_over_rows(const std::uint32_t* over, const std::uint32_t* under, std::uint32_t* out, std::size_t count);

}  // namespace cobble
