#pragma once

#include <optional>
#include <string>

#include "colour/colour_transform.h"
#include "png/png_chunks.h"

namespace cobble {

// How a picture's samples become sRGB, as its colour chunks say.
struct PngColour {
    // None: the samples are shown as stored.
    std::optional<ColourTransform> transform;
    // What was wrong with the colour chunk that decides, when it could not be
    // used; the picture is then shown as stored.
    std::string fault;
};

// The first of these that the file holds decides, as the third edition of
// the PNG format orders them:
// - cICP: primaries 1, 9, 11 or 12 with transfer 1, 4, 5, 6, 8, 13, 14, 15,
//   16 or 18 (code_points.h), matrix 0, full or narrow range; sRGB itself
//   (1, 13, full range) is shown as stored;
// - iCCP: its profile, inflated (at most max_profile_bytes), through
//   icc_transform.h;
// - sRGB: as stored;
// - gAMA, with cHRM's primaries and white or else sRGB's: as stored when the
//   gamma lies within 1 % of 1/2.2 (45000 .. 45910) and the chromaticities,
//   if any, within 0.01 of sRGB's; else samples^(1/gamma) to linear light and
//   on to sRGB.
// No colour chunk at all: as stored. A chunk that does not say something the
// editor can show gives a fault instead of a transform; no exception leaves.
PngColour png_colour(const PngChunks& png);

// The most bytes an iCCP profile may inflate to.
inline constexpr std::size_t max_profile_bytes = std::size_t{16} << 20;

}  // namespace cobble
