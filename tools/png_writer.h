#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace cobble {

// Writes `width` x `height` pixels of straight 8-bit RGBA, row after row, as
// a PNG file, with libspng's encoder. It is the one PNG writer of the build
// tools, the tests and the benchmarks, so that the same pixels always make
// the same file. Throws std::runtime_error naming the file.
void write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
               std::span<const std::uint8_t> rgba);

}  // namespace cobble
