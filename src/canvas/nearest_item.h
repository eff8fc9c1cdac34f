#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "pixels/picture.h"

namespace cobble {

// Of `rects`, bottom of the stacking order first, the index of the one that
// lies nearest to the pixel (x, y) by straight-line distance (0 inside), with
// no distance limit; among equally near ones the topmost (the last). Empty
// only when there are none. Distances are exact for every int coordinate.
std::optional<std::size_t> nearest_item(std::span<const Rect> rects, int x, int y);

}  // namespace cobble
