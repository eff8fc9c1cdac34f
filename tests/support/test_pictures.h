#pragma once

#include <cstdint>

#include "pixels/picture.h"

namespace cobble::test {

// Every pixel of a `width` x `height` picture set to `color`.
Picture flat_picture(int width, int height, Color color);

// Deterministic test content: fine one-pixel stripes, pseudo-random noise and
// soft alpha that runs from fully transparent to opaque, mixed so that every
// kind of detail is present on both axes.
Picture detailed_picture(int width, int height, std::uint32_t seed);

// Each pixel tells its own place: R, G = x, y (low bytes), B = x + y, A = 255.
Picture labelled_picture(int width, int height);

Color color_at(const Picture& picture, int x, int y);

}  // namespace cobble::test
