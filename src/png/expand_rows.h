#pragma once

#include <cstddef>
#include <cstdint>

#include "png/png_chunks.h"

namespace cobble {

// Writes the `pixels` pixels of one unfiltered scanline `row` of the picture
// `png` describes as straight 8-bit RGBA: pixel i at out + 4 * i * step (step
// 1 for a whole row, the pass's column step for Adam7). Grey spreads to R, G
// and B; samples of fewer than 8 bits scale to 0 .. 255, 16-bit ones round to
// the nearest 8-bit value; palette indices take the palette's colour and
// alpha (opaque black past its end); a pixel that matches the key colour in
// all its bits gets A = 0, and a picture without alpha A = 255.
void expand_row(const PngChunks& png, const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out,
                std::size_t step);

// Writes the `pixels` pixels of one unfiltered scanline `row` of a 16-bit
// grey, grey-alpha, RGB or RGBA picture as big-endian 16-bit RGBA, for a
// colour transform to take before the samples are rounded: pixel i at out +
// 8 * i. Grey spreads to R, G and B, a pixel that matches the key colour gets
// A = 0, and a picture without alpha A = 65535.
void expand_row16(const PngChunks& png, const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out);

}  // namespace cobble
