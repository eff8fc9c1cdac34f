#pragma once

#include <optional>

#include "pixels/channel_map.h"
#include "pixels/picture.h"

namespace cobble {

// What the fills and brightness steps of a part make of its pixels, as data:
// a function of each straight RGBA pixel alone, applied wherever the pixels
// are read (look_rows.h), so that a look never writes a picture of its own.
//
// First the fill, when there is one: each channel c of a pixel whose alpha is
// m becomes (c * (255 - m) + fill[c] * m + 127) / 255 rounded down, so an
// opaque pixel takes the colour and a transparent one keeps its own. Then R,
// G and B each through `map`; A stays as the fill left it.
struct Look {
    std::optional<Color> fill;
    ChannelMap map;

    // Whether the look changes no pixel.
    bool identity() const { return !fill && map.identity(); }

    friend bool operator==(const Look&, const Look&) = default;
};

}  // namespace cobble
