#pragma once

#include "pixels/picture.h"

namespace cobble {

// Turns `source` by `angle` degrees (0 to 359) counter-clockwise on screen
// about its centre, into a picture of turned_size(). Quarter turns move
// pixels exactly; other angles take, for each output pixel, the source pixel
// whose square holds the output pixel's centre turned back (nearest
// neighbour), and (0, 0, 0, 0) where that point falls outside the source.
// Throws std::invalid_argument naming the sizes when the turned picture
// would be over the limits of a picture built whole (size_limits.h).
Picture turn(const Picture& source, int angle);

}  // namespace cobble
