#pragma once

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

// Turns `source` by `angle` degrees (0 to 359) counter-clockwise on screen
// about its centre, into a picture of turned_size(). Quarter turns move pixels
// exactly; other angles take, for each output pixel, the source pixel whose
// square holds the output pixel's centre turned back (nearest neighbour), and
// (0, 0, 0, 0) where that point falls outside the source.
Picture turn(const Picture& source, int angle);

}  // namespace cobble
