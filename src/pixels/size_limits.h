#pragma once

#include <cstdint>
#include <string>

namespace cobble {

// Every limit on the size of a picture, one check for each kind of picture.
// The memory budget (memory_budget.h) bounds what is allocated besides.

// A picture built whole (by resample() or turn(), and the part of a display
// picture that is held): at most 32767 pixels on a side and 2^26 pixels
// (256 MiB of RGBA) in all. Checked before anything of that size is
// allocated.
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
//
// A picture read from a file is the source of its part's redraws, whose
// coordinates in it must be as exact, and a part drawn at its own size draws
// the file's: so a file's picture has this same limit a side, not one of its
// own. Its area has no fixed limit: the memory budget decides.
inline constexpr int max_drawn_side = 1 << 20;

// Whether a drawn picture, or a file's picture, of `width` x `height` (neither
// negative) is within the limit; false for NaN, so that a size can be checked
// before it is made a whole number.
constexpr bool within_draw_limits(double width, double height) {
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
