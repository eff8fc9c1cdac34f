#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pixels/picture.h"

namespace cobble {

// The PNG file `bytes` decoded by libspng, the reference the editor's own
// decoder is compared with: straight 8-bit RGBA, transparency as alpha,
// 16-bit samples rounded to the nearest 8-bit value, every chunk's checksum
// checked, and nothing but IEND-terminated chunks after the picture data.
// Throws std::runtime_error("<name>: <reason>") for a file it refuses.
Picture read_png_with_spng(std::span<const std::uint8_t> bytes, std::string_view name);

}  // namespace cobble
