#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "colour/colour_cube.h"

namespace cobble {

// The screen's own colour profile, as X11 desktops publish a calibrated
// screen's: the root window's _ICC_PROFILE property (CARDINAL, format 8),
// an ICC profile's bytes. Empty when the program does not run on X11 (on
// Wayland the compositor converts sRGB surfaces) or the property is not set.
std::optional<std::vector<std::uint8_t>> x11_display_profile();

// The conversion of sRGB to the display profile `icc`, perceptual, as a
// cube. Throws std::runtime_error, saying what is wrong with it, when
// LittleCMS refuses the profile or it does not describe RGB output.
ColourCube display_cube(std::span<const std::uint8_t> icc);

// The cube the canvas paints through: from x11_display_profile(), or none
// when there is no profile or it is refused, after one line on standard
// error that says why.
std::optional<ColourCube> screen_colour_cube();

}  // namespace cobble
