#pragma once

#include <cstdint>
#include <string>

namespace cobble {

// The largest picture the editor builds or decodes: at most 32767 pixels on a
// side and 2^26 pixels (256 MiB of RGBA) in all. Checked before anything of
// that size is allocated, for decoded files and for every redraw (the turned
// box included).
inline constexpr int max_side = 32767;
inline constexpr std::int64_t max_pixels = std::int64_t{1} << 26;

// Whether a picture of `width` x `height` (neither negative) is within the limits.
constexpr bool within_size_limits(std::int64_t width, std::int64_t height) {
    return width <= max_side && height <= max_side && width * height <= max_pixels;
}

// The limits in words, for messages.
inline std::string size_limits_text() {
    return std::to_string(max_side) + " pixels a side and " + std::to_string(max_pixels) + " pixels in all";
}

}  // namespace cobble
