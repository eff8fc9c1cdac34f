#pragma once

#include <filesystem>

#include "picture/picture.h"

namespace cobble {

// Reads the PNG file at `path` into a straight 8-bit RGBA picture. The file's
// transparency becomes alpha (an alpha channel as it is; palette transparency
// and a transparent key colour as A = 0 or the palette's A; none as A = 255).
// 16-bit samples are rounded to 8 bits. Gamma, background and text chunks do
// not change the pixels.
//
// The file is treated as untrusted: pictures over the limits of size_limits.h
// are refused before their pixels are allocated, and a damaged or truncated
// file is refused. Throws std::runtime_error whose message names the file and
// the reason.
Picture read_png(const std::filesystem::path& path);

}  // namespace cobble
