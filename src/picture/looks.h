#pragma once

#include "pixels/looked_picture.h"
#include "pixels/picture.h"

namespace cobble {

// The looks' rules written out as whole pictures. A part never makes one: its
// redraw applies the look to each pixel it reads (LookedPicture). These are
// the rules in their plainest form, what the redraws' looks are checked
// against; written_out() gives a look's pixels whole by the redraw's kernel.

// `looked.pixels` as `looked.look` shows them.
Picture written_out(const LookedPicture& looked);

// A flat silhouette of `original`: every channel of each pixel becomes
// (original * (255 - m) + color * m) / 255 rounded to nearest, where m is the
// original pixel's alpha. Opaque pixels take the colour, transparent ones stay.
Picture fill_silhouette(const Picture& original, Color color);

// A copy of `image` with R, G and B multiplied by `factor`, a whole number
// of tenths (the editor's steps are 0.9 and 1.1), the fraction dropped and
// the result capped at 255, exactly: min(255, floor(v * tenths / 10)); A
// unchanged. Throws std::invalid_argument for any other factor.
Picture adjust_brightness(const Picture& image, double factor);

}  // namespace cobble
