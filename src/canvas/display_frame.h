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

// The frame as the screen is given it, in the display's own colours,
// composed from the compositor's kept composite (sRGB) and the layers above
// it without the compositor's frame: as the compositor keeps the composite
// of the layers below the one being changed, this keeps that composite
// converted, and a paint takes it and covers it with the changed layers'
// own conversions (ConvertedLayers), so a drag costs about what composing
// the frame would.
//
// Not every pixel can be had so. One whose topmost layer with colour is
// opaque there, or lies over a pixel that is the background's, is that
// layer's conversion; one with no layer over the kept composite is its
// conversion. Only pixels where a layer was blended over another are
// blended anew from the kept composite and go through the cube, so the
// converted frame is still, bit for bit, the frame converted.
//
// The frame is kept rather than made anew for each paint: it knows which of
// its pixels the canvas has changed since they were converted, and a paint
// converts only those of them that it paints, so the cost follows what
// changed, not what Qt asks to repaint. Large areas are shared among the
// worker pool's threads.
class DisplayFrame {
public:
    explicit DisplayFrame(ColourCube cube);

    // The canvas has changed `area` (device pixels) of the frame.
    void changed(const Rect& area);

    // Converts what changed of `area` of the composite of `layers`, bottom
    // first, over `compositor`'s background, of which the compositor keeps
    // the first `below` (Compositor::keep() brought its kept composite up to
    // date with them); returns the converted frame, of the compositor's
    // layout, whose other pixels are those converted before. A new size
    // starts anew: everything has changed.
    const std::uint32_t* convert(const Compositor& compositor, const Rect& area, std::span<const Layer> layers,
                                 std::size_t below);

private:
    // Row `y` of `r` of the frame, which starts at word `at`, where at most
    // one of `layers` lies over the kept composite and no pixel is left to
    // convert, in one pass; false where it cannot be made so.
    bool compose_alone(std::span<const Layer* const> layers, int y, const Rect& r, std::ptrdiff_t at);
    // Brings the converted kept composite up to date over `areas`.
    void convert_kept(const std::uint32_t* kept, std::span<const Layer> layers, std::span<const Rect> areas);

    ColourCube cube_;
    Size size_;
    std::uint32_t background_ = 0;
    std::uint32_t converted_background_ = 0;
    // Fresh memory of the canvas's size each (allocate_words()): the frame
    // shown, and the kept composite converted, each word's alpha saying
    // whether its sRGB word is the background's (converted_rows.h).
    std::shared_ptr<std::uint32_t[]> shown_;
    std::shared_ptr<std::uint32_t[]> kept_;
    // Where the frame, and the kept composite, have changed since they were
    // converted, as rectangles that do not overlap.
    std::vector<Rect> stale_;
    std::vector<Rect> kept_stale_;
    // What the kept composite converted is made of, without their pixels.
    std::vector<Layer> kept_layers_;
    ConvertedLayers layers_;
};

}  // namespace cobble
