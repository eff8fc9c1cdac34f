#pragma once

#include "pixels/geometry.h"

namespace cobble {

// The size of a `width` x `height` picture turned by `angle` degrees (0 to
// 359): for 90 and 270 the sides swap; for other angles other than 0 and 180,
// the span of the four turned corners with the lowest coordinate rounded down
// and the highest rounded up.
Size turned_size(int width, int height, int angle);

}  // namespace cobble
