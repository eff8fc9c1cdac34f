#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cobble::test {

// LittleCMS as the reference of the editor's colour transforms: profiles to
// try, and its own floating-point transform, unoptimised, to sRGB.

using Bytes = std::vector<std::uint8_t>;

// A profile of colord's data (COBBLE_ICC_DIR), by its name without ".icc".
Bytes colord_profile(const std::string& name);
// Display P3: P3's primaries, D65 white, sRGB's curve; a v4 matrix-shaper.
Bytes display_p3_profile();
// A grey profile of a pure power curve.
Bytes grey_profile(double gamma);
// The RGB profile `source` again, as an A2B0 table of 17 points an axis into
// Lab: a profile no matrix-shaper can stand for.
Bytes table_profile(const Bytes& source);
// An RGB matrix-shaper of the primaries and white (x, y pairs: red, green,
// blue, white) whose curve is `curve` tabulated at 4096 points.
Bytes rgb_profile(const double (&xy)[8], const std::function<double(double)>& curve);
// A Lab profile: not one a picture's samples are in.
Bytes lab_profile();

// `samples` (RGB triples, or grey values when `grey`, each 0 .. 1) through
// the profile to sRGB in floating point, with the profile's intent, rounded
// to 8 bits: RGB triples.
std::vector<std::uint8_t> lcms_to_srgb(const Bytes& profile, bool grey, const std::vector<double>& samples);

// How far the RGB of `got` (RGBA) lies from `expected` (RGB triples).
struct Closeness {
    std::size_t pixels = 0;
    std::size_t within_one = 0;  // pixels whose every channel is within 1
    int worst = 0;               // the largest difference of any channel
    double share_within_one() const { return pixels ? double(within_one) / double(pixels) : 0; }
};
Closeness closeness(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& expected);

}  // namespace cobble::test
