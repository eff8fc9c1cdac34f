#pragma once

#include <cstdint>
#include <string>

namespace cobble {

// The largest picture resample() and turn() build whole: at
// most 32767 pixels on a side and 2^26 pixels (256 MiB of RGBA) in all.
// Checked before anything of that size is allocated. Pictures read from
// files are bounded by the memory budget instead (png/png_file.h).
inline constexpr int max_side = 32767;
inline constexpr std::int64_t max_pixels = std::int64_t{1} << 26;

// Whether a picture of `width` x `height` (neither negative) is within the limits.
constexpr bool within_size_limits(std::int64_t width, std::int64_t height) {
    return width <= max_side && height <= max_side && width * height <= max_pixels;
}

// A part is drawn only where the canvas shows it, so its drawn size (resampled
// and turned) costs no memory; what bounds it is exactness. At most 2^20
// pixels a side every coordinate of the redraw is a whole number or a half in
// double (and in int), the Lanczos centres keep 30 bits below the pixel and
// the turn's back-mapping far more than a pixel's worth.
inline constexpr int max_drawn_side = 1 << 20;

constexpr bool within_draw_limits(std::int64_t width, std::int64_t height) {
    return width <= max_drawn_side && height <= max_drawn_side;
}

// A size as messages write it: "4000 x 3000".
inline std::string size_text(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The limits in words, for messages.
inline std::string size_limits_text() {
    return std::to_string(max_side) + " pixels a side and " + std::to_string(max_pixels) + " pixels in all";
}

inline std::string draw_limits_text() { return std::to_string(max_drawn_side) + " pixels a side"; }

}  // namespace cobble
