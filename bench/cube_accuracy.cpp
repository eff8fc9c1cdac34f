// How closely the colour cube follows LittleCMS's own floating-point
// transform: for table-based picture profiles (to sRGB, through
// icc_transform) and for display profiles (sRGB to them, through
// display_cube), the share of pixels whose every channel is within 1 of
// LittleCMS's result and the largest difference, from 8-bit pixels (every
// colour in steps of 3) and from random 16-bit ones.
//
//   build/bin/cube_accuracy

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "canvas/display_profile.h"
#include "colour/icc_transform.h"
#include "colour_oracle.h"

namespace cobble {
namespace {

using test::Bytes;

// Every colour in steps of 3 (255 among them), as RGBA and as 0 .. 1.
struct Sweep {
    std::vector<std::uint8_t> rgba;
    std::vector<double> colours;
};

Sweep sweep() {
    Sweep s;
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 3) {
                s.rgba.insert(s.rgba.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255});
                s.colours.insert(s.colours.end(), {r / 255.0, g / 255.0, b / 255.0});
            }
        }
    }
    return s;
}

// Random big-endian 16-bit RGB samples, a quarter of them near black.
struct Wide {
    std::vector<std::uint8_t> samples;
    std::vector<double> colours;
};

Wide wide(std::size_t count) {
    Wide w;
    std::mt19937 random(3);
    for (std::size_t i = 0; i < 3 * count; ++i) {
        const std::uint32_t v = i % 12 < 3 ? random() % 2048 : random() % 65536;
        w.samples.insert(w.samples.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        w.colours.push_back(v / 65535.0);
    }
    return w;
}

void print(const char* what, const std::string& name, const test::Closeness& close) {
    std::printf("%-8s %-34s %8.3f %% within 1, worst %d\n", what, name.c_str(), 100 * close.share_within_one(),
                close.worst);
}

// sRGB to the display profile `icc` in double through LittleCMS, rounded.
std::vector<std::uint8_t> lcms_from_srgb(const Bytes& icc, const std::vector<double>& colours) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE display = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHTRANSFORM exact = cmsCreateTransform(srgb, TYPE_RGB_DBL, display, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
    std::vector<double> out(colours.size());
    cmsDoTransform(exact, colours.data(), out.data(), cmsUInt32Number(colours.size() / 3));
    cmsDeleteTransform(exact);
    cmsCloseProfile(display);
    cmsCloseProfile(srgb);
    std::vector<std::uint8_t> rgb(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) rgb[i] = std::uint8_t(std::lround(std::clamp(out[i], 0.0, 1.0) * 255));
    return rgb;
}

void pictures(const Sweep& s, const Wide& w) {
    const double gamma_18_xy[8] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
    const struct {
        std::string name;
        Bytes profile;
    } cases[] = {
        {"sRGB gamma 1.8 table",
         test::table_profile(test::rgb_profile(gamma_18_xy, [](double v) { return std::pow(v, 1.8); }))},
        {"Display P3 table", test::table_profile(test::display_p3_profile())},
        {"Adobe RGB table", test::table_profile(test::colord_profile("AdobeRGB1998"))},
        {"ProPhoto RGB table", test::table_profile(test::colord_profile("ProPhotoRGB"))},
        {"Wide Gamut RGB table", test::table_profile(test::colord_profile("WideGamutRGB"))},
    };
    for (const auto& c : cases) {
        const std::size_t pixels = s.rgba.size() / 4, count = w.colours.size() / 3;
        std::vector<std::uint8_t> out8(s.rgba.size()), out16(4 * count);
        icc_transform(c.profile, {false, 8}).convert_rgba8(s.rgba.data(), out8.data(), pixels);
        icc_transform(c.profile, {false, 16}).convert_rgb16(w.samples.data(), 3, out16.data(), count);
        print("8-bit", c.name, test::closeness(out8, test::lcms_to_srgb(c.profile, false, s.colours)));
        print("16-bit", c.name, test::closeness(out16, test::lcms_to_srgb(c.profile, false, w.colours)));
    }
}

void displays(const Sweep& s, const Wide& w) {
    for (const char* name : {"AdobeRGB1998", "ProPhotoRGB", "WideGamutRGB", "Rec709", "Bluish", "SMPTE-C-RGB",
                             "AppleRGB", "PAL-RGB", "NTSC-RGB", "BestRGB", "ColorMatchRGB", "ECI-RGBv2"}) {
        const Bytes icc = test::colord_profile(name);
        const ColourCube cube = display_cube(icc);
        const std::size_t pixels = s.rgba.size() / 4, count = w.colours.size() / 3;
        std::vector<std::uint8_t> out8(s.rgba.size()), out16(4 * count);
        cube.convert_rgba8(s.rgba.data(), out8.data(), pixels);
        cube.convert_rgb16(w.samples.data(), 3, out16.data(), count);
        print("display", name, test::closeness(out8, lcms_from_srgb(icc, s.colours)));
        print("16-bit", name, test::closeness(out16, lcms_from_srgb(icc, w.colours)));
    }
}

}  // namespace
}  // namespace cobble

int main() {
    const cobble::Sweep s = cobble::sweep();
    const cobble::Wide w = cobble::wide(200000);
    cobble::pictures(s, w);
    cobble::displays(s, w);
    return 0;
}
