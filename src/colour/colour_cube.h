#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "colour/colour_cube_rows.h"

namespace cobble {

// A colour transform RGB -> RGB as a table: 33 points an axis, 35,937 in
// all, of 21-bit outputs, applied to pixels by tetrahedral interpolation
// (colour_cube_rows.h), then clipped to 0 .. 1 and encoded by a curve of
// each channel. The maker gives the outputs in the space where the
// transform is smoothest, typically linear light, and the curves that
// encode them: a transform to a gamut narrower than its input's crosses 0
// inside cells, smoothly in linear light but where an encoding curve bends
// hardest, so it is interpolated before it is encoded. The table keeps
// outputs from -1 to 3 and clips them only once interpolated, so a
// transform that leaves 0 .. 1 is interpolated where it is smooth, not
// across the bend that clipping makes. The maker places the points: even
// spacing puts them on every point of the 17- and 33-point tables of colour
// profiles, between which their transforms are linear (in the profile's
// connection space). With the table (421 KiB) in a core's second-level
// cache, it keeps 8-bit results within one of the transform's own for the
// display profiles and the table-based picture profiles the tests try.
//
// The cube knows nothing of how its transform is made: its maker samples it,
// typically through a LittleCMS transform.
class ColourCube {
public:
    // Writes the transform's outputs for `in`, RGB triples from 0 to 1, into
    // `out`, the same number of triples, unclipped: values beyond -1 .. 3
    // are taken as those ends.
    using Sampler = std::function<void(std::span<const double> in, std::span<double> out)>;
    // A channel's encoding: an interpolated output, clipped to 0 .. 1, to the
    // value 0 .. 1 that rounds to 8 bits. Nondecreasing.
    using Curve = std::function<double(double)>;

    // Samples the transform once at each point of the grid, its outputs the
    // values that round to 8 bits: on an axis, point k is (k / 32)^2, close
    // together near black, where the curves of colour profiles are steepest
    // (a pure power curve's slope has no bound at 0).
    explicit ColourCube(const Sampler& sample);
    // Samples the transform once at each point of the grid, its outputs then
    // encoded by `encode`, R's, G's and B's. On an axis, point k is k / 32,
    // or, unless `spacing` is empty, the input where it (from 0 at 0 to 1 at
    // 1, increasing) is k / 32: where the input's own decoding curve puts
    // them, a transform linear in the input's light, as one between two
    // matrix-shaper profiles, is linear within every cell.
    ColourCube(const Sampler& sample, const std::array<Curve, 3>& encode, const Curve& spacing = {});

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
    // Three words a point, the 8-bit samples' places and the curves' bins
    // (colour_cube_rows.h).
    CubeTable table_;
};

}  // namespace cobble
