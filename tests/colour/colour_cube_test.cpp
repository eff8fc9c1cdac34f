#include "colour/colour_cube.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "colour/rgb_space.h"
#include "colour/samples16.h"
#include "each_kernel_target.h"
#include "hwy/targets.h"

namespace cobble {
namespace {

using Rgb = std::array<double, 3>;
using Transform = std::function<Rgb(const Rgb&)>;

// A cube of `f`.
ColourCube cube_of(const Transform& f) {
    return ColourCube([&](std::span<const double> in, std::span<double> out) {
        for (std::size_t i = 0; i < in.size(); i += 3) {
            const Rgb v = f({in[i], in[i + 1], in[i + 2]});
            for (std::size_t c = 0; c < 3; ++c) out[i + c] = v[c];
        }
    });
}

// `f`'s result for `v` as a rounded 8-bit value.
std::array<int, 3> to_8_bits(const Transform& f, const Rgb& v) {
    const Rgb out = f(v);
    std::array<int, 3> rounded;
    for (int c = 0; c < 3; ++c) rounded[c] = int(std::lround(std::clamp(out[c], 0.0, 1.0) * 255));
    return rounded;
}

struct Profile {
    std::unique_ptr<void, decltype(&cmsCloseProfile)> handle;
};

Profile open_profile(const std::string& name) {
    const std::string path = name == "sRGB" ? "" : std::string(COBBLE_ICC_DIR) + "/" + name + ".icc";
    cmsHPROFILE p = path.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromFile(path.c_str(), "r");
    if (!p) throw std::runtime_error("cannot open the profile " + path);
    return {{p, cmsCloseProfile}};
}

// sRGB to the profile `name` of colord's data, perceptual, in double: the
// transforms a display profile makes.
Transform from_srgb_to(const std::string& name) {
    auto srgb = std::make_shared<Profile>(open_profile("sRGB"));
    auto target = std::make_shared<Profile>(open_profile(name));
    cmsHTRANSFORM made =
        cmsCreateTransform(srgb->handle.get(), TYPE_RGB_DBL, target->handle.get(), TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
    if (!made) throw std::runtime_error("no transform from sRGB to " + name);
    auto transform = std::shared_ptr<void>(made, cmsDeleteTransform);
    return [transform](const Rgb& v) {
        Rgb out;
        cmsDoTransform(transform.get(), v.data(), out.data(), 1);
        return out;
    };
}

// Transforms whose cube gives their own 8-bit results exactly: ones that move
// or invert channels, each output following one input, which the
// interpolation follows to within 1/16 of an 8-bit step.
struct ExactCase {
    const char* name;
    Transform f;
};

const std::vector<ExactCase>& exact_cases() {
    static const std::vector<ExactCase> cases{
        {"identity", [](const Rgb& v) { return v; }},
        {"red and green swapped",
         [](const Rgb& v) {
             return Rgb{v[1], v[0], v[2]};
         }},
        {"red and blue swapped",
         [](const Rgb& v) {
             return Rgb{v[2], v[1], v[0]};
         }},
        {"inverted",
         [](const Rgb& v) {
             return Rgb{1 - v[0], 1 - v[1], 1 - v[2]};
         }},
    };
    return cases;
}

// Colours in steps of 3 on each axis with 255 among them, and alpha varying.
std::vector<std::uint8_t> rgba_sweep() {
    std::vector<std::uint8_t> rgba;
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 3) {
                rgba.insert(rgba.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(r ^ g ^ b)});
            }
        }
    }
    return rgba;
}

// `rgba`'s pixels as the canvas's words 0xAARRGGBB.
std::vector<std::uint32_t> as_words(const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint32_t> words(rgba.size() / 4);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint8_t* p = &rgba[4 * i];
        words[i] = std::uint32_t(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
    }
    return words;
}

// The first `channels` channels of `rgba`'s pixels, each 8-bit v as the
// 16-bit v * 257, big-endian.
std::vector<std::uint8_t> as_16_bits(const std::vector<std::uint8_t>& rgba, std::size_t channels) {
    const std::size_t pixels = rgba.size() / 4;
    std::vector<std::uint8_t> wide(2 * channels * pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < channels; ++c) {
            wide[2 * (channels * i + c)] = wide[2 * (channels * i + c) + 1] = rgba[4 * i + c];
        }
    }
    return wide;
}

// `rgba` through the cube's three paths: as RGBA bytes, as the canvas's
// words, and as 16-bit samples (v * 257) of its first `channels` channels.
struct PathOutputs {
    std::vector<std::uint8_t> rgba8, rgb16;
    std::vector<std::uint32_t> words;
};

PathOutputs every_path(const ColourCube& cube, const std::vector<std::uint8_t>& rgba, std::size_t channels) {
    const std::size_t pixels = rgba.size() / 4;
    const std::vector<std::uint32_t> words = as_words(rgba);
    const std::vector<std::uint8_t> wide = as_16_bits(rgba, channels);
    PathOutputs out{std::vector<std::uint8_t>(rgba.size()), std::vector<std::uint8_t>(rgba.size()),
                    std::vector<std::uint32_t>(pixels)};
    cube.convert_rgba8(rgba.data(), out.rgba8.data(), pixels);
    cube.convert_argb(words.data(), out.words.data(), pixels);
    cube.convert_rgb16(wide.data(), channels, out.rgb16.data(), pixels);
    return out;
}

using ColourCubeRows = test::EachKernelTarget;

// Every path of every target gives a linear transform's own 8-bit result, and
// leaves alpha as it was.
TEST_F(ColourCubeRows, LinearTransformsExactOnEveryPath) {
    const std::vector<std::uint8_t> rgba = rgba_sweep();
    const std::size_t pixels = rgba.size() / 4;
    for (const ExactCase& exact : exact_cases()) {
        const ColourCube cube = cube_of(exact.f);
        for (const std::int64_t target : targets()) {
            hwy::SetSupportedTargetsForTest(target);
            const PathOutputs out = every_path(cube, rgba, 4);
            const std::vector<std::uint8_t>&out8 = out.rgba8, &out16 = out.rgb16;
            const std::vector<std::uint32_t>& out_words = out.words;
            for (std::size_t i = 0; i < pixels; ++i) {
                const std::uint8_t* p = &rgba[4 * i];
                const auto want = to_8_bits(exact.f, {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0});
                const std::uint32_t want_word = std::uint32_t(p[3]) << 24 | want[0] << 16 | want[1] << 8 | want[2];
                const std::array<int, 4> got8{out8[4 * i], out8[4 * i + 1], out8[4 * i + 2], out8[4 * i + 3]};
                const std::array<int, 4> got16{out16[4 * i], out16[4 * i + 1], out16[4 * i + 2], out16[4 * i + 3]};
                const std::array<int, 4> want_rgba{want[0], want[1], want[2], p[3]};
                ASSERT_EQ(got8, want_rgba) << exact.name << ", " << hwy::TargetName(target) << ", pixel " << i;
                ASSERT_EQ(got16, want_rgba) << exact.name << ", 16-bit, " << hwy::TargetName(target) << ", pixel " << i;
                ASSERT_EQ(out_words[i], want_word) << exact.name << ", words, " << hwy::TargetName(target);
            }
        }
    }
}

// 16-bit alpha rounds exactly as the PNG reader rounds a 16-bit sample, every
// value of it; without alpha it is 255.
TEST_F(ColourCubeRows, SixteenBitAlphaRoundsAsTheReaderDoes) {
    const ColourCube cube = cube_of(exact_cases()[0].f);
    std::vector<std::uint8_t> rgba16, rgb16;
    for (std::uint32_t a = 0; a < 65536; ++a) {
        const std::uint8_t hi = std::uint8_t(a >> 8), lo = std::uint8_t(a);
        rgba16.insert(rgba16.end(), {lo, hi, hi, lo, 0, 0, hi, lo});
        rgb16.insert(rgb16.end(), {hi, lo, lo, hi, hi, hi});
    }
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<std::uint8_t> out(4 * 65536), out3(4 * 65536);
        cube.convert_rgb16(rgba16.data(), 4, out.data(), 65536);
        cube.convert_rgb16(rgb16.data(), 3, out3.data(), 65536);
        for (std::uint32_t a = 0; a < 65536; ++a) {
            ASSERT_EQ(out[4 * a + 3], round_to_8_bits(a)) << hwy::TargetName(target) << ", alpha " << a;
            ASSERT_EQ(out3[4 * a + 3], 255) << hwy::TargetName(target) << ", pixel " << a;
        }
    }
}

// sRGB to a display of SMPTE-C's primaries and a pure 2.2 power curve, made
// as the display path makes it: linear light interpolated on points evenly
// spaced in sRGB's linear light, then encoded by the display's curve. The
// display's gamut is narrower than sRGB's, so its linear light crosses 0
// inside cells, where the curve's slope has no bound; the exact transform in
// double is the reference.
struct NarrowDisplay {
    Matrix3 to_display = inverse(rgb_to_xyz_d50({{0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, {0.3127, 0.3290}})) *
                         rgb_to_xyz_d50(srgb_primaries);
    static double encode(double v) { return std::pow(v, 1 / 2.2); }

    std::array<double, 3> linear(const Rgb& v) const {
        return apply(to_display, {srgb_decode(v[0]), srgb_decode(v[1]), srgb_decode(v[2])});
    }
    std::array<int, 3> exact(const Rgb& v) const {
        const std::array<double, 3> l = linear(v);
        std::array<int, 3> out;
        for (int c = 0; c < 3; ++c) out[c] = int(std::lround(encode(std::clamp(l[c], 0.0, 1.0)) * 255));
        return out;
    }
    ColourCube cube() const {
        return ColourCube(
            [&](std::span<const double> in, std::span<double> out) {
                for (std::size_t i = 0; i < in.size(); i += 3) {
                    const std::array<double, 3> l = linear({in[i], in[i + 1], in[i + 2]});
                    std::copy(l.begin(), l.end(), out.begin() + std::ptrdiff_t(i));
                }
            },
            {encode, encode, encode}, srgb_decode);
    }
};

// Random pixels through curved transforms: every target gives the bits the
// first one gives, in rows of every length around the vector sizes, in place
// or not. Encoded outputs on the grid dense near black, and linear ones
// encoded by curves on points placed by sRGB's curve and evenly.
TEST_F(ColourCubeRows, SameBitsOnEveryTarget) {
    const NarrowDisplay display;
    std::vector<ColourCube> cubes;
    cubes.push_back(cube_of(from_srgb_to("ProPhotoRGB")));
    cubes.push_back(display.cube());
    cubes.push_back(ColourCube(
        [&](std::span<const double> in, std::span<double> out) {
            for (std::size_t i = 0; i < in.size(); i += 3) {
                const std::array<double, 3> l = display.linear({in[i], in[i + 1], in[i + 2]});
                std::copy(l.begin(), l.end(), out.begin() + std::ptrdiff_t(i));
            }
        },
        {srgb_encode, NarrowDisplay::encode, srgb_encode}));
    std::mt19937 random(7);
    std::vector<std::uint8_t> rgba(4 * 1100), wide(8 * 1100);
    for (auto& byte : rgba) byte = std::uint8_t(random());
    for (auto& byte : wide) byte = std::uint8_t(random());
    std::vector<std::uint32_t> words(1100);
    std::memcpy(words.data(), rgba.data(), rgba.size());
    struct Outputs {
        std::vector<std::uint8_t> rgba8, rgb16, rgba16;
        std::vector<std::uint32_t> words;
        bool operator==(const Outputs&) const = default;
    };
    std::vector<std::size_t> lengths{1100};
    for (std::size_t n = 0; n <= 35; ++n) lengths.push_back(n);
    for (std::size_t which = 0; which < cubes.size(); ++which) {
        const ColourCube& cube = cubes[which];
        std::vector<Outputs> first;
        for (const std::int64_t target : targets()) {
            hwy::SetSupportedTargetsForTest(target);
            std::vector<Outputs> outputs;
            for (const std::size_t n : lengths) {
                Outputs out{std::vector<std::uint8_t>(rgba.begin(), rgba.begin() + std::ptrdiff_t(4 * n)),
                            std::vector<std::uint8_t>(4 * n), std::vector<std::uint8_t>(4 * n),
                            std::vector<std::uint32_t>(words.begin(), words.begin() + std::ptrdiff_t(n))};
                cube.convert_rgba8(out.rgba8.data(), out.rgba8.data(), n);
                cube.convert_argb(out.words.data(), out.words.data(), n);
                cube.convert_rgb16(wide.data(), 3, out.rgb16.data(), n);
                cube.convert_rgb16(wide.data(), 4, out.rgba16.data(), n);
                std::vector<std::uint8_t> apart(4 * n);
                cube.convert_rgba8(rgba.data(), apart.data(), n);
                ASSERT_EQ(apart, out.rgba8) << hwy::TargetName(target) << ", " << n << " pixels";
                outputs.push_back(std::move(out));
            }
            if (first.empty()) {
                first = std::move(outputs);
                continue;
            }
            for (std::size_t k = 0; k < lengths.size(); ++k) {
                EXPECT_TRUE(outputs[k] == first[k])
                    << "cube " << which << ": " << hwy::TargetName(target) << " differs from "
                    << hwy::TargetName(targets()[0]) << " at " << lengths[k] << " pixels";
            }
        }
    }
}

// An 8-bit sample looks its cell and fraction up; they are those its 16-bit
// sample v * 257 computes, so every 8-bit value of every channel, on each
// path and target, gives the bits of the 16-bit path.
TEST_F(ColourCubeRows, EightBitPathsGiveTheirSixteenBitSamplesBits) {
    const ColourCube cube = cube_of(from_srgb_to("WideGamutRGB"));
    std::mt19937 random(5);
    std::vector<std::uint8_t> rgba(4 * 4096);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // Each channel runs through every value, the others at random.
        rgba[i] = i % 4 == 3 ? std::uint8_t(random()) : std::uint8_t(random() % 2 ? i / 4 : random());
    }
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        const PathOutputs out = every_path(cube, rgba, 3);
        for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
            const std::uint8_t* want = &out.rgb16[4 * i];
            const std::uint32_t want_word =
                std::uint32_t(rgba[4 * i + 3]) << 24 | want[0] << 16 | want[1] << 8 | want[2];
            for (std::size_t c = 0; c < 3; ++c) {
                ASSERT_EQ(out.rgba8[4 * i + c], want[c])
                    << hwy::TargetName(target) << ", pixel " << i << ", channel " << c;
            }
            ASSERT_EQ(out.words[i], want_word) << hwy::TargetName(target) << ", word " << i;
        }
    }
}

// sRGB to the display profiles of colord's data, the cube of their encoded
// outputs on the grid dense near black (as a display profile of tables is
// made): at least 99.9 % of 8-bit channels within 1 of the transform's own
// result in double, from 8-bit and from 16-bit pixels. Prints the share and
// the worst difference. These profiles hold sRGB's gamut; those that clip
// part of it (NTSC-RGB, SMPTE-C-RGB, AppleRGB, PAL-RGB) bend the encoded
// transform where it clips, inside cells, and fall short of this: the display
// path interpolates their linear light instead (NarrowDisplay).
TEST(ColourCubeAccuracy, DisplayProfilesWithinOne) {
    std::mt19937 random(11);
    for (const char* name : {"AdobeRGB1998", "ProPhotoRGB", "Rec709", "WideGamutRGB", "Gamma5000K", "Gamma6500K",
                             "Bluish", "SwappedRedAndGreen"}) {
        const Transform f = from_srgb_to(name);
        const ColourCube cube = cube_of(f);
        const std::vector<std::uint8_t> rgba = rgba_sweep();
        const std::size_t pixels = rgba.size() / 4;
        std::vector<std::uint8_t> out(rgba.size());
        cube.convert_rgba8(rgba.data(), out.data(), pixels);
        std::vector<std::uint8_t> wide(6 * pixels);
        for (auto& byte : wide) byte = std::uint8_t(random());
        std::vector<std::uint8_t> out16(4 * pixels);
        cube.convert_rgb16(wide.data(), 3, out16.data(), pixels);
        std::size_t within = 0, worst = 0;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = &rgba[4 * i];
            const std::uint8_t* w = &wide[6 * i];
            const auto want = to_8_bits(f, {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0});
            const auto want16 = to_8_bits(
                f, {(w[0] << 8 | w[1]) / 65535.0, (w[2] << 8 | w[3]) / 65535.0, (w[4] << 8 | w[5]) / 65535.0});
            for (int c = 0; c < 3; ++c) {
                for (const std::size_t off : {std::size_t(std::abs(out[4 * i + c] - want[c])),
                                              std::size_t(std::abs(out16[4 * i + c] - want16[c]))}) {
                    within += off <= 1;
                    worst = std::max(worst, off);
                }
            }
        }
        const double share = double(within) / double(6 * pixels);
        std::cout << name << ": " << share * 100 << " % within 1, worst " << worst << "\n";
        EXPECT_GE(share, 0.999) << name << ", worst " << worst;
    }
}

// Outputs beyond 0 .. 1 are clipped once interpolated: a transform that
// leaves the range smoothly is followed to its edge as closely as within it,
// on every path.
TEST_F(ColourCubeRows, OutputsBeyondTheRangeClippedAtTheEnd) {
    const Transform stretched = [](const Rgb& v) {
        return Rgb{1.3 * v[0] - 0.2, 0.6 * v[1] + 0.4 * v[0] * v[0], 1.2 - 1.4 * v[2] + 0.1 * v[1]};
    };
    const ColourCube cube = cube_of(stretched);
    const std::vector<std::uint8_t> rgba = rgba_sweep();
    const std::size_t pixels = rgba.size() / 4;
    const std::vector<std::uint8_t> wide = as_16_bits(rgba, 3);
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<std::uint8_t> out8(rgba.size()), out16(rgba.size());
        cube.convert_rgba8(rgba.data(), out8.data(), pixels);
        cube.convert_rgb16(wide.data(), 3, out16.data(), pixels);
        int worst = 0;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = &rgba[4 * i];
            const auto want = to_8_bits(stretched, {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0});
            for (std::size_t c = 0; c < 3; ++c) {
                worst = std::max({worst, std::abs(out8[4 * i + c] - want[c]), std::abs(out16[4 * i + c] - want[c])});
            }
        }
        EXPECT_LE(worst, 1) << hwy::TargetName(target);
    }
}

// The narrow display within 1 of the exact transform for at least 99.9 % of
// 8-bit channels, and never beyond 2, on every path and target; a cube of
// its encoded values (extended as an odd function below 0) keeps 99.4 %, and
// is off by up to 16.
TEST_F(ColourCubeRows, NarrowDisplayFollowedThroughLinearLight) {
    const NarrowDisplay display;
    const ColourCube cube = display.cube();
    const std::vector<std::uint8_t> rgba = rgba_sweep();
    const std::size_t pixels = rgba.size() / 4;
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        const PathOutputs out = every_path(cube, rgba, 3);
        std::size_t within = 0;
        int worst = 0;
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = &rgba[4 * i];
            const auto want = display.exact({p[0] / 255.0, p[1] / 255.0, p[2] / 255.0});
            const std::uint32_t word = out.words[i];
            for (int c = 0; c < 3; ++c) {
                const int got_word = int(word >> (16 - 8 * c) & 0xFF);
                for (const int got :
                     {int(out.rgba8[4 * i + std::size_t(c)]), int(out.rgb16[4 * i + std::size_t(c)]), got_word}) {
                    within += std::abs(got - want[c]) <= 1;
                    worst = std::max(worst, std::abs(got - want[c]));
                }
            }
        }
        const double share = double(within) / double(9 * pixels);
        EXPECT_GE(share, 0.999) << hwy::TargetName(target) << ", worst " << worst;
        EXPECT_LE(worst, 2) << hwy::TargetName(target);
    }
}

// Each channel's curve encodes what the cube interpolates: the identity
// through curves of every kind gives each curve's own 8-bit value, exactly
// unless the curve lies within 1/20 of a step of rounding the other way.
// Among them a step of two values within a hair, curves that start above 0,
// and one that stays at 0 until half way.
TEST(ColourCube, CurvesEncodeTheInterpolatedOutputs) {
    const ColourCube::Curve curves[][3] = {
        {srgb_encode, NarrowDisplay::encode, [](double v) { return v; }},
        {[](double v) { return v < 0.5 ? 0 : v; }, [](double v) { return 0.1 + 0.8 * v; },
         [](double v) { return v < 0.3        ? v
                               : v < 0.300001 ? v + 2.0 / 255
                                              : v + 2.0 / 255 - 0.000001; }},
        {[](double v) { return std::pow(v, 1 / 2.8); }, [](double v) { return std::sqrt(v) * 0.5 + 0.5; },
         [](double v) { return 1 - std::pow(1 - v, 3); }},
    };
    std::vector<std::uint8_t> rgba;
    for (int v = 0; v < 256; ++v) rgba.insert(rgba.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 0});
    for (const auto& encode : curves) {
        const ColourCube cube(
            [](std::span<const double> in, std::span<double> out) { std::copy(in.begin(), in.end(), out.begin()); },
            {encode[0], encode[1], encode[2]});
        std::vector<std::uint8_t> out(rgba.size());
        cube.convert_rgba8(rgba.data(), out.data(), 256);
        for (int v = 0; v < 256; ++v) {
            for (std::size_t c = 0; c < 3; ++c) {
                const double want = std::clamp(encode[c](v / 255.0), 0.0, 1.0) * 255;
                const int got = out[4 * std::size_t(v) + c];
                const bool near_half = std::abs(want - std::floor(want) - 0.5) < 0.05;
                EXPECT_LE(std::abs(got - want), near_half ? 1 : 0.5) << "value " << v << ", channel " << c;
            }
        }
    }
}

TEST(ColourCube, SixteenBitPixelsOfOtherChannelCountsRefused) {
    const ColourCube cube = cube_of(exact_cases()[0].f);
    std::vector<std::uint8_t> in(16), out(16);
    for (const std::size_t channels : {0, 1, 2, 5}) {
        try {
            cube.convert_rgb16(in.data(), channels, out.data(), 2);
            FAIL() << channels << " channels accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(channels) + " channels"), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace cobble
