#pragma once

#include <cstdint>
#include <memory>

#include "colour/colour_cube.h"
#include "pixels/geometry.h"

namespace cobble {

// The frame as the screen is given it, in the display's own colours: the
// compositor's frame (sRGB, kept as it is for the composites made from it)
// through the display's cube, region by region as they are painted, into a
// frame of its own beside it. Converting on the way out costs the painted
// pixels once; the compositor's kept composite and frame stay untouched.
class DisplayFrame {
public:
    explicit DisplayFrame(ColourCube cube);

    // Converts `area` (within a canvas of `size` device pixels) of `frame`,
    // `size.width` words a row, and returns the converted frame, of the same
    // layout, whose other pixels are those converted before. A new size
    // starts anew.
    const std::uint32_t* convert(const std::uint32_t* frame, Size size, const Rect& area);

private:
    ColourCube cube_;
    Size size_;
    // Fresh memory of the canvas's size (allocate_words()).
    std::shared_ptr<std::uint32_t[]> shown_;
};

}  // namespace cobble
