#pragma once

#include "pixels/picture.h"

namespace cobble::test {

// A plain double-precision Lanczos-3 resampler, slow and obvious, to hold the
// fast one to: premultiplied alpha, the filter stretched when shrinking,
// windows clipped to the picture and normalised, an unchanged axis skipped.
Picture reference_resample(const Picture& source, int width, int height);

// The share of channel values of `got` within one step of `want` (same size).
double share_within_one(const Picture& got, const Picture& want);

}  // namespace cobble::test
