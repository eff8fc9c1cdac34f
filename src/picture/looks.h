#pragma once

#include "pixels/channel_map.h"
#include "pixels/picture.h"

namespace cobble {

// A flat silhouette of `original`: every channel of each pixel becomes
// (original * (255 - m) + color * m) / 255 rounded to nearest, where m is the
// original pixel's alpha. Opaque pixels take the colour, transparent ones stay.
Picture fill_silhouette(const Picture& original, Color color);
// The same, written into the pixels of `recycled` when it alone holds them
// and has the size of the result (see PictureWriter): a new look of a part
// then takes no fresh memory. `recycled` may be the picture looked at.
Picture fill_silhouette(const Picture& original, Color color, Picture& recycled);

// A copy of `image` with R, G and B multiplied by `factor`, a whole number
// of tenths (the editor's steps are 0.9 and 1.1), the fraction dropped and
// the result capped at 255, exactly: min(255, floor(v * tenths / 10)); A
// unchanged. Throws std::invalid_argument for any other factor. With
// `recycled`, as fill_silhouette().
Picture adjust_brightness(const Picture& image, double factor);
Picture adjust_brightness(const Picture& image, double factor, Picture& recycled);

// A copy of `image` with R, G and B each through `map`, A unchanged: any run
// of brightness steps in one pass, bit for bit the same as one
// adjust_brightness() per step. With `recycled`, as fill_silhouette().
Picture map_channels(const Picture& image, const ChannelMap& map, Picture& recycled);

// fill_silhouette() and then R, G and B through `then`, in one pass: a fill
// followed by brightness steps.
Picture fill_silhouette(const Picture& original, Color color, const ChannelMap& then, Picture& recycled);

}  // namespace cobble
