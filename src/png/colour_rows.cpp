/*
 * Expands one scanline to 8-bit RGBA and, where the picture has a colour transform, converts it
 * side by side in a buffer before spreading the pixels to the caller's step.
 */
#include "png/colour_rows.h"

#include <cstring>

#include "png/expand_rows.h"

namespace cobble {

void ColourRows::expand(const std::uint8_t* row, std::uint32_t pixels, std::uint8_t* out, std::size_t step) {
    if (!transform_) return expand_row(png_, row, pixels, out, step);
    std::uint8_t* rgba = out;
    if (step != 1) {
        narrow_.resize(std::size_t(pixels) * 4);
        rgba = narrow_.data();
    }
    const PngHeader& header = png_.header;
    if (header.bit_depth != 16) {
        expand_row(png_, row, pixels, rgba, 1);
        transform_->convert_rgba8(rgba, rgba, pixels);
    } else if (!png_.key && (header.color == PngColor::rgb || header.color == PngColor::rgb_alpha)) {
        transform_->convert_rgb16(row, std::size_t(header.channels()), rgba, pixels);
    } else {
        // convert_rgb16 is handed three or four samples a pixel here, so grey and keyed rows are
        // first widened by expand_row16, which matches the key on all 16 bits.
        wide_.resize(std::size_t(pixels) * 8);
        expand_row16(png_, row, pixels, wide_.data());
        transform_->convert_rgb16(wide_.data(), 4, rgba, pixels);
    }
    if (step == 1) return;
    for (std::uint32_t i = 0; i < pixels; ++i) std::memcpy(out + std::size_t(i) * 4 * step, rgba + i * 4, 4);
}

}  // namespace cobble
