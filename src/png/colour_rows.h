#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/colour_transform.h"
#include "png/png_chunks.h"

namespace cobble {

// Scanlines to straight 8-bit RGBA in sRGB: expand_row's pixels, through
// the picture's colour transform when it has one. 16-bit samples are
// converted from all their bits and only then rounded to 8. Each worker
// that expands rows has one of its own: it holds the room the rows pass
// through.
class ColourRows {
public:
    // `png` and `transform` (null for none) outlive this.
    ColourRows(const PngChunks& png, const ColourTransform* transform) : png_(png), transform_(transform) {}

    // As expand_row: the `pixels` pixels of the unfiltered scanline `row` to
    // out + 4 * i * step.
    void expand(const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out, std::size_t step);

private:
    const PngChunks& png_;
    const ColourTransform* transform_;
    // 16-bit RGBA, and 8-bit RGBA side by side for rows that are not.
    std::vector<std::uint8_t> wide_;
    std::vector<std::uint8_t> narrow_;
};

}  // namespace cobble
