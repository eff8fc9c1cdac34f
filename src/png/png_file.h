#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "pixels/picture.h"

namespace cobble {

// Deflate writes at most 258 bytes for 2 bits of input, so no stream inflates
// to more than this many times its own size.
inline constexpr std::uint64_t max_inflate_ratio = 1032;

// Reads the PNG file at `path` into a straight 8-bit RGBA picture. The file's
// transparency becomes alpha (an alpha channel as it is; palette transparency
// and a transparent key colour as A = 0 or the palette's A; none as A = 255).
// 16-bit samples are rounded to the nearest 8-bit value. Gamma, background
// and text chunks do not change the pixels.
//
// The file is read a piece at a time and never held whole, so a file of any
// size may be read. It is treated as untrusted, and what it claims is
// checked before anything of that size is allocated: a side over the limit
// of a drawn picture (size_limits.h), or a header that states more than the
// rest of the file could inflate to, is refused; and the pixels must fit the
// memory budget (memory_budget.h). A damaged or truncated file is refused,
// also when the damage lies after the picture data. Throws std::runtime_error
// whose message names the file and the reason, and OutOfMemory when its
// pixels do not fit.
//
// `likely` is the picture read from the file before, if any. When the file
// still holds the bytes it held then (by their digest, file_digest.h), it is
// read but not decoded, and the result shares likely's pixels. Otherwise it
// is decoded row by row, and while its rows equal likely's the result still
// shares them and no picture is allocated; a row that differs gives the
// result pixels of its own. The file is digested as it is read.
Picture read_png(const std::filesystem::path& path, const Picture& likely = Picture());

// As read_png, for a PNG file already in memory; `name` stands for the file in
// error messages.
Picture read_png_bytes(std::span<const std::uint8_t> bytes, std::string_view name);

}  // namespace cobble
