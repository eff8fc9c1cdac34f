#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "canvas/compositor.h"
#include "colour/colour_cube.h"

namespace cobble {

// The canvas's layers, each blended over the opaque background and then
// through the display's cube, once for its serial (pixels of one serial
// never change), and kept while a layer of that serial is composed. Where a
// layer is the topmost with colour and is opaque, or lies over nothing but
// the background, the frame's pixel is the very one blended here (the same
// blend_over_rows(), and an opaque pixel blends to itself), so its
// conversion is this one's: a layer that moves is not converted again.
// Elsewhere these conversions mean nothing.
//
// A layer is converted the second time it is composed, not the first: a
// part being turned or scaled, or dragged across the canvas's edge, has new
// pixels for every paint, and converting the whole of each would cost more
// than converting the frame where it lies.
class ConvertedLayers {
public:
    // Converts the layers of `layers` that reach into `area`, were among the
    // layers kept last time and are not converted yet, each over
    // `background`, and lets go of those of serials not among `layers` (of
    // all, for another background).
    void keep(std::span<const Layer> layers, const Rect& area, std::uint32_t background, const ColourCube& cube);

    // `layer` over the background converted, `layer.place.width` words a
    // row, or null when it is not converted.
    const std::uint32_t* of(const Layer& layer) const;

private:
    std::unordered_map<std::uint64_t, std::shared_ptr<std::uint32_t[]>> converted_;
    // The serials of the layers last kept.
    std::unordered_set<std::uint64_t> seen_;
    std::uint32_t background_ = 0;
};

}  // namespace cobble
