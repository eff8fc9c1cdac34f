#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/picture.h"

namespace cobble {

// Writes `picture` as premultiplied 32-bit ARGB (0xAARRGGBB in native byte
// order), each colour channel rounded to nearest: c * a / 255. `out` holds
// `stride` pixels per row.
void premultiply_argb32(const Picture& picture, std::uint32_t* out, std::ptrdiff_t stride);

}  // namespace cobble
