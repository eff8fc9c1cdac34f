#include "colour/icc_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour_oracle.h"
#include "each_kernel_target.h"
#include "hwy/targets.h"

namespace cobble {
namespace {

using test::Bytes;

// Every 8-bit pixel of a 52-step grid (all values 0 .. 255 on the axes'
// ends), then random ones, each with a random alpha.
std::vector<std::uint8_t> pixels8() {
    std::vector<std::uint8_t> rgba;
    std::mt19937 random(11);
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 5) {
                rgba.insert(rgba.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(random())});
            }
        }
    }
    for (int i = 0; i < 60001; ++i) rgba.push_back(std::uint8_t(random()));
    rgba.resize(rgba.size() / 4 * 4);
    return rgba;
}

// Random big-endian 16-bit RGBA samples, a few near black, where curves are
// steepest.
std::vector<std::uint8_t> pixels16(std::size_t count) {
    std::vector<std::uint8_t> samples;
    std::mt19937 random(5);
    for (std::size_t i = 0; i < count * 4; ++i) {
        const std::uint32_t v = i % 16 < 4 ? random() % 1024 : random() % 65536;
        samples.insert(samples.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    }
    return samples;
}

std::vector<double> colours8(const std::vector<std::uint8_t>& rgba, bool grey) {
    std::vector<double> out;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < (grey ? 1 : 3); ++c) out.push_back(rgba[i + c] / 255.0);
    }
    return out;
}

std::uint32_t be16(const std::uint8_t* p) { return std::uint32_t(p[0] << 8 | p[1]); }

// How close a profile's conversion comes to LittleCMS's: the share of
// pixels whose every channel is within 1, and the largest difference.
struct Agreement {
    double share = 0.999;
    int worst = 1;
};

struct Case {
    std::string name;
    Bytes profile;
    bool cube;  // a table-based profile
    Agreement agreement{};
};

// sRGB's primaries with a curve of gamma 1.8.
test::Bytes srgb_gamma_18() {
    const double xy[8] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
    return test::rgb_profile(xy, [](double v) { return std::pow(v, 1.8); });
}

std::vector<Case> rgb_cases() {
    std::vector<Case> cases;
    for (const char* name : {"AdobeRGB1998", "ProPhotoRGB", "WideGamutRGB", "SwappedRedAndGreen", "Rec709", "sRGB"}) {
        cases.push_back({name, test::colord_profile(name), false});
    }
    cases.push_back({"Display P3 (LittleCMS)", test::display_p3_profile(), false});
    cases.push_back({"sRGB with gamma 1.8 as a table", test::table_profile(srgb_gamma_18()), true, {0.999, 2}});
    // Tables of gamuts wider than sRGB's leave sRGB's 0 .. 1 across much of
    // the cube, where linear light crosses 0 in the middle of cells: the cube
    // interpolates linear light there, where it is smooth, and encodes it
    // once clipped. Its even grid holds every point of their tables.
    cases.push_back({"Display P3 as a table", test::table_profile(test::display_p3_profile()), true, {0.999, 1}});
    cases.push_back(
        {"Adobe RGB as a table", test::table_profile(test::colord_profile("AdobeRGB1998")), true, {0.999, 2}});
    cases.push_back(
        {"Wide Gamut RGB as a table", test::table_profile(test::colord_profile("WideGamutRGB")), true, {0.999, 2}});
    // ProPhoto's gamut reaches furthest beyond sRGB's: the curvature of the
    // connection space's Lab within a cell, amplified, costs a little more.
    cases.push_back(
        {"ProPhoto RGB as a table", test::table_profile(test::colord_profile("ProPhotoRGB")), true, {0.998, 3}});
    return cases;
}

// `got` (RGBA) against LittleCMS's floating-point result for `colours`.
void expect_agreement(const Case& c, const std::vector<std::uint8_t>& got, const std::vector<double>& colours) {
    const test::Closeness close = test::closeness(got, test::lcms_to_srgb(c.profile, false, colours));
    EXPECT_GE(close.share_within_one(), c.agreement.share) << c.name << ": worst difference " << close.worst;
    EXPECT_LE(close.worst, c.agreement.worst) << c.name;
}

// 8-bit RGBA through every profile agrees with LittleCMS's floating-point
// transform, alpha exactly.
TEST(IccTransform, RgbProfilesAgreeWithLittleCms) {
    const std::vector<std::uint8_t> in = pixels8();
    for (const Case& c : rgb_cases()) {
        const ColourTransform transform = icc_transform(c.profile, {false, 8});
        EXPECT_EQ(transform.is_cube(), c.cube) << c.name;
        std::vector<std::uint8_t> out(in.size());
        transform.convert_rgba8(in.data(), out.data(), in.size() / 4);
        expect_agreement(c, out, colours8(in, false));
        for (std::size_t i = 3; i < in.size(); i += 4) ASSERT_EQ(out[i], in[i]) << c.name << " alpha at " << i / 4;
    }
}

// 16-bit samples are converted from all their bits, and their alpha rounds
// as the reader rounds it.
TEST(IccTransform, SixteenBitSamplesAgreeWithLittleCms) {
    const std::size_t count = 50000;
    const std::vector<std::uint8_t> in = pixels16(count);
    std::vector<double> colours;
    for (std::size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) colours.push_back(be16(&in[i * 8 + c * 2]) / 65535.0);
    }
    for (const Case& c : rgb_cases()) {
        const ColourTransform transform = icc_transform(c.profile, {false, 16});
        std::vector<std::uint8_t> out(count * 4);
        transform.convert_rgb16(in.data(), 4, out.data(), count);
        expect_agreement(c, out, colours);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(out[i * 4 + 3], (be16(&in[i * 8 + 6]) * 255 + 32767) / 65535) << c.name << " alpha at " << i;
        }
    }
}

// A grey picture comes spread to R = G = B: grey profiles and RGB ones both
// convert it.
TEST(IccTransform, GreyPicturesTakeGreyAndRgbProfiles) {
    std::vector<std::uint8_t> in;
    for (int v = 0; v < 256; ++v) in.insert(in.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 7});
    const struct {
        const char* name;
        Bytes profile;
        bool grey;
    } cases[] = {{"grey 1.8", test::grey_profile(1.8), true},
                 {"grey 1.0", test::grey_profile(1.0), true},
                 {"Adobe RGB", test::colord_profile("AdobeRGB1998"), false}};
    for (const auto& c : cases) {
        const ColourTransform transform = icc_transform(c.profile, {true, 8});
        std::vector<std::uint8_t> out(in.size());
        transform.convert_rgba8(in.data(), out.data(), 256);
        const test::Closeness close = test::closeness(out, test::lcms_to_srgb(c.profile, c.grey, colours8(in, c.grey)));
        EXPECT_EQ(close.within_one, 256u) << c.name << ": worst " << close.worst;
    }
    // Gamma 1.0 is linear light: mid grey 128 is sRGB's 188.
    std::vector<std::uint8_t> out(4);
    icc_transform(test::grey_profile(1.0), {true, 8}).convert_rgba8(&in[128 * 4], out.data(), 1);
    EXPECT_NEAR(out[0], 188, 1);
}

// What does not fit is refused with a reason.
TEST(IccTransform, RefusesWhatDoesNotFit) {
    Bytes truncated = test::display_p3_profile();
    truncated.resize(100);
    const struct {
        const char* name;
        Bytes profile;
        bool grey_picture;
        const char* reason;
    } cases[] = {
        {"not a profile", Bytes(300, 0x5a), false, "damaged"},
        {"cut short", truncated, false, "damaged"},
        {"Lab", test::lab_profile(), false, "for Lab pixels"},
        {"grey profile on RGB", test::grey_profile(2.2), false, "for grey pixels, not RGB"},
    };
    for (const auto& c : cases) {
        try {
            icc_transform(c.profile, {c.grey_picture, 8});
            ADD_FAILURE() << c.name << " was not refused";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

using IccTransformRows = test::EachKernelTarget;

// Every instruction set gives the same bits, whole vectors and tails alike
// (odd lengths), 8-bit and 16-bit.
TEST_F(IccTransformRows, SameBitsOnEveryTarget) {
    const std::vector<std::uint8_t> in8 = pixels8();
    const std::size_t count16 = 4099;
    const std::vector<std::uint8_t> in16 = pixels16(count16);
    for (const Case& c : rgb_cases()) {
        const ColourTransform t8 = icc_transform(c.profile, {false, 8});
        const ColourTransform t16 = icc_transform(c.profile, {false, 16});
        std::vector<std::uint8_t> first8, first16;
        for (const std::int64_t target : targets()) {
            hwy::SetSupportedTargetsForTest(target);
            std::vector<std::uint8_t> out8(in8.size()), out16(count16 * 4), rgb16(count16 * 4);
            t8.convert_rgba8(in8.data(), out8.data(), in8.size() / 4 - 3);
            t16.convert_rgb16(in16.data(), 4, out16.data(), count16);
            if (first8.empty()) {
                first8 = out8;
                first16 = out16;
                continue;
            }
            EXPECT_EQ(out8, first8) << c.name << " on " << hwy::TargetName(target);
            EXPECT_EQ(out16, first16) << c.name << " on " << hwy::TargetName(target);
        }
    }
}

}  // namespace
}  // namespace cobble
