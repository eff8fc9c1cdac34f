#pragma once

#include <cstdint>
#include <span>

#include "colour/colour_transform.h"

namespace cobble {

// What an ICC profile is asked to convert.
struct IccPixels {
    // Grey pictures take grey or RGB profiles (grey spreads to R, G and B);
    // the others RGB profiles only.
    bool grey = false;
    // The picture's samples, 8 or 16 bits (fewer count as 8: they are
    // expanded first).
    int sample_bits = 8;
};

// The transform of pixels in the space of the ICC profile `profile` (its
// bytes, v2 or v4) to sRGB, with the profile's rendering intent (perceptual
// where it names none of the four). LittleCMS 2 reads the profile. An RGB or
// grey profile of curves and colorants alone (a matrix-shaper, or a grey
// curve) becomes a ShaperMatrix from its tags; any other, one with tables for
// the way into the connection space or asked for absolute colorimetry,
// becomes a ColourCube sampled through LittleCMS's own transform.
//
// Throws std::runtime_error saying what is wrong (without a file name): a
// profile LittleCMS refuses, one whose colour space does not fit `pixels`,
// or one it cannot make a transform of.
ColourTransform icc_transform(std::span<const std::uint8_t> profile, const IccPixels& pixels);

}  // namespace cobble
