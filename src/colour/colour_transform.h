#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include "colour/colour_cube.h"
#include "colour/shaper_matrix.h"

namespace cobble {

// A picture's conversion to sRGB as it is read: a matrix-shaper transform
// where its source is one, else a 3-D table (ColourCube). Either is built
// once for a file and applied to its rows; alpha never changes.
class ColourTransform {
public:
    explicit ColourTransform(ShaperMatrix shaper) : kernel_(std::move(shaper)) {}
    explicit ColourTransform(ColourCube cube) : kernel_(std::move(cube)) {}

    // Whether it goes through a 3-D table.
    bool is_cube() const { return std::holds_alternative<ColourCube>(kernel_); }

    // `pixels` straight 8-bit RGBA pixels; `out` may be `in`.
    void convert_rgba8(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const;
    // `pixels` pixels of big-endian 16-bit samples, `channels` (3 or 4)
    // each, into straight 8-bit RGBA, alpha rounded as the reader rounds it.
    void convert_rgb16(const std::uint8_t* in, std::size_t channels, std::uint8_t* out, std::size_t pixels) const;

private:
    std::variant<ShaperMatrix, ColourCube> kernel_;
};

}  // namespace cobble
