#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "picture/picture.h"

namespace cobble {

// The largest PNG file read: an uncompressed RGBA picture at the pixel limit
// of size_limits.h is this large, and no PNG file of a picture within the
// limits needs more. Checked while reading, so a larger file is never held.
inline constexpr std::size_t max_png_file_bytes = std::size_t{256} << 20;

// Reads the PNG file at `path` into a straight 8-bit RGBA picture. The file's
// transparency becomes alpha (an alpha channel as it is; palette transparency
// and a transparent key colour as A = 0 or the palette's A; none as A = 255).
// 16-bit samples are rounded to 8 bits. Gamma, background and text chunks do
// not change the pixels.
//
// The file is treated as untrusted: pictures over the limits of size_limits.h
// are refused before their pixels are allocated, and a damaged or truncated
// file is refused, also when the damage lies after the picture data. Throws
// std::runtime_error whose message names the file and the reason, and
// OutOfMemory when the pixels do not fit the memory budget.
//
// `likely` is the picture read from the file before, if any. When the file
// still holds the bytes it held then (by their digest, file_digest.h), it is
// read but not decoded, and the result shares likely's pixels. Otherwise it
// is decoded row by row as it is read, and while its rows equal likely's the
// result still shares them and no picture is allocated; a row that differs
// gives the result pixels of its own.
Picture read_png(const std::filesystem::path& path, const Picture& likely = Picture());

// As read_png, for a PNG file already in memory; `name` stands for the file in
// error messages.
Picture read_png_bytes(std::span<const std::uint8_t> bytes, std::string_view name);

}  // namespace cobble
