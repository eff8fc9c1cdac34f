#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "colour/colour_cube_rows.h"

namespace cobble {

// A colour transform RGB -> RGB as a table: 33 points an axis, 35,937 in
// all, of 16-bit outputs, applied to pixels by tetrahedral interpolation
// (colour_cube_rows.h). The points of an axis lie at the squares of 0, 1/32,
// 2/32 ... 1: close together near black, where the curves of colour
// profiles are steepest (a pure power curve's slope has no bound at 0), and
// 16/255 apart near white, where they are nearly straight. The table keeps
// outputs from -0.5 to 1.5 and clips them only once interpolated, so a
// transform that leaves 0 .. 1 (a colour beyond a narrower gamut) is
// interpolated where it is smooth, not across the bend that clipping makes.
// With the table (281 KiB) in a core's second-level cache, it keeps 8-bit
// results within one of the transform's own for the display profiles the
// tests try.
//
// The cube knows nothing of how its transform is made: its maker samples it,
// typically through a LittleCMS transform.
class ColourCube {
public:
    // Writes the transform's outputs for `in`, RGB triples from 0 to 1, into
    // `out`, the same number of triples, unclipped: values beyond -0.5 .. 1.5
    // are taken as those ends.
    using Sampler = std::function<void(std::span<const double> in, std::span<double> out)>;

    // Samples the transform once at each point of the grid: on an axis, point
    // k is (k / 32)^2.
    explicit ColourCube(const Sampler& sample);

    // `pixels` straight 8-bit RGBA pixels; alpha stays. `out` may be `in`.
    void convert_rgba8(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const;

    // `count` words 0xAARRGGBB in native byte order, as the canvas composes
    // them; AA stays. `out` may be `in`.
    void convert_argb(const std::uint32_t* in, std::uint32_t* out, std::size_t count) const;

    // `pixels` pixels of big-endian 16-bit samples, `channels` (3 or 4) each,
    // into straight 8-bit RGBA, the colours rounded to the nearest 8-bit
    // value, alpha as the PNG reader rounds it, (v * 255 + 32767) / 65535;
    // alpha 255 without it.
    void convert_rgb16(const std::uint8_t* in, std::size_t channels, std::uint8_t* out, std::size_t pixels) const;

private:
    // One word a point, and the 8-bit samples' places (colour_cube_rows.h).
    CubeTable table_;
};

}  // namespace cobble
