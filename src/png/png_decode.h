#pragma once

#include <cstdint>

#include "colour/colour_transform.h"
#include "pixels/picture.h"
#include "png/png_chunks.h"

namespace cobble {

// The bytes the picture data of `header` inflates to: each scanline with its
// filter byte, in Adam7's seven passes when interlaced.
std::uint64_t filtered_bytes(const PngHeader& header);

// Decodes the picture data `walk` is at into straight 8-bit RGBA
// (expand_rows.h), through `transform` to sRGB unless it is null
// (colour_rows.h), its size already checked, and leaves the walk past it.
// Throws std::runtime_error naming the walk's file when the data is damaged,
// ends early or runs on past the picture. The result shares `likely`'s pixels
// when they are the same (shared_rows.h).
Picture decode_png(PngWalk& walk, const ColourTransform* transform, const Picture& likely);

}  // namespace cobble
