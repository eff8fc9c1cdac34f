#pragma once

#include "picture/picture.h"

namespace cobble {

// Resamples `source` to `width` x `height` with a three-lobe Lanczos filter.
// When shrinking along an axis the filter is stretched by that axis's ratio of
// sizes (source over target), so every source pixel under a target pixel
// contributes; when enlarging it reaches three source pixels to each side.
// Colour is filtered weighted by alpha, so the colour of fully transparent
// pixels never bleeds into visible ones. A picture already of the target size
// is returned unchanged.
//
// Throws std::invalid_argument when the source is empty or the target is below
// one pixel or over the limits of size_limits.h.
Picture resample(const Picture& source, int width, int height);

}  // namespace cobble
