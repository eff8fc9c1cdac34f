#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "canvas/compositor.h"
#include "canvas/converted_layers.h"
#include "colour/colour_cube.h"
#include "pixels/geometry.h"

namespace cobble {

// The frame as the screen is given it, in the display's own colours: the
// compositor's frame (sRGB, kept as it is for the composites made from it)
// through the display's cube into a frame of its own beside it.
//
// It is kept rather than made anew for each paint: it knows which of its
// pixels the canvas has changed since they were converted, and a paint
// converts only those of them that it paints, so the cost follows what
// changed, not what Qt asks to repaint. Large areas are shared among the
// worker pool's threads.
//
// Nor does every changed pixel go through the cube: one where no layer has
// colour is the background's, converted once; one whose topmost layer with
// colour is opaque there, or lies over the background alone, is that
// layer's pixel blended over the background, converted once for the
// layer's serial (ConvertedLayers) from the second paint that shows it.
// Only pixels where a layer was blended over another, or whose layer is
// new, are converted from the frame, so a drag of a part that keeps its
// pixels converts only where it overlaps other parts, and the converted
// frame is still, bit for bit, the frame converted.
class DisplayFrame {
public:
    explicit DisplayFrame(ColourCube cube);

    // The canvas has changed `area` (device pixels) of the compositor's frame.
    void changed(const Rect& area);

    // Converts what changed of `area` (within a canvas of `size` device
    // pixels) from `frame`, `size.width` words a row and up to date over
    // `area`, where it is `layers`, bottom first, blended over the opaque
    // `background` (Compositor); returns the converted frame, of the same
    // layout, whose other pixels are those converted before. A new size
    // starts anew: everything has changed.
    const std::uint32_t* convert(const std::uint32_t* frame, Size size, const Rect& area, std::uint32_t background,
                                 std::span<const Layer> layers);

private:
    ColourCube cube_;
    Size size_;
    // Fresh memory of the canvas's size (allocate_words()).
    std::shared_ptr<std::uint32_t[]> shown_;
    // Where the compositor's frame has changed since it was converted, as
    // rectangles that do not overlap.
    std::vector<Rect> stale_;
    ConvertedLayers layers_;
};

}  // namespace cobble
