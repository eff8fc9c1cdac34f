#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/picture.h"

namespace cobble {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The size of a `width` x `height` picture turned by `angle` degrees: for 90
// and 270 the sides swap; for other angles other than 0 and 180, the span of
// the four turned corners with the lowest coordinate rounded down and the
// highest rounded up.
Size turned_size(int width, int height, int angle);

// turned_size(), or std::invalid_argument naming the sizes when the turned
// picture would be over the limits of size_limits.h.
Size checked_turned_size(int width, int height, int angle);

// Turns `source` by `angle` degrees (0 to 359) counter-clockwise on screen
// about its centre, into a picture of turned_size(). Quarter turns move pixels
// exactly; other angles take, for each output pixel, the source pixel whose
// square holds the output pixel's centre turned back (nearest neighbour), and
// (0, 0, 0, 0) where that point falls outside the source. Throws like
// checked_turned_size().
Picture turn(const Picture& source, int angle);

// turn() between buffers of 4-byte pixels of any layout (RGBA bytes or ARGB
// words alike): `source` holds `width` x `height` pixels in packed rows, `out`
// receives turned_size() pixels in rows of `stride` pixels. The angle is 1 to
// 359, its size checked by the caller.
void turn_pixels(const std::uint8_t* source, int width, int height, int angle, std::uint8_t* out,
                 std::ptrdiff_t stride);

}  // namespace cobble
