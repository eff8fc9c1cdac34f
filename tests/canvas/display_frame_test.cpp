#include "canvas/display_frame.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas/display_profile.h"

namespace cobble {
namespace {

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> saved(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// A grey profile of gamma 2.2.
std::vector<std::uint8_t> grey_profile() {
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    std::vector<std::uint8_t> bytes = saved(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
    cmsFreeToneCurve(gamma);
    return bytes;
}

std::uint32_t swapped(std::uint32_t w) { return (w & 0xFF0000FFu) | (w >> 8 & 0xFF00) | (w & 0xFF00) << 8; }

// Each channel within 1: LittleCMS's swap of red and green, in 16 bits, is
// off by 1 now and then.
bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 1) return false;
    }
    return true;
}

// Only the area asked for is converted, every time it is asked for, from
// the frame as it is then; the rest keeps what was converted before.
TEST(DisplayFrame, ConvertsTheAreaAskedForOnly) {
    DisplayFrame shown(display_cube(file_bytes(COBBLE_ICC_DIR "/SwappedRedAndGreen.icc")));
    const Size size{40, 30};
    std::vector<std::uint32_t> frame(40 * 30);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    const Rect first{3, 4, 10, 7}, second{30, 20, 20, 20};  // the second beyond the canvas's edge
    shown.convert(frame.data(), size, first);
    const std::vector<std::uint32_t> before = frame;
    for (auto& w : frame) w ^= 0x00102030;
    const std::uint32_t* out = shown.convert(frame.data(), size, second);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const std::size_t i = std::size_t(y) * 40 + std::size_t(x);
            if (x >= 30 && y >= 20) {
                EXPECT_PRED2(near, out[i], swapped(frame[i])) << x << ", " << y;
            } else if (x >= 3 && x < 13 && y >= 4 && y < 11) {
                EXPECT_PRED2(near, out[i], swapped(before[i])) << x << ", " << y;
            }
        }
    }
}

// A cube is the one ColourCube made from the same transform would be: the
// frame's words go through it as they are.
TEST(DisplayFrame, WordsGoThroughTheDisplayCube) {
    const std::vector<std::uint8_t> icc = file_bytes(COBBLE_ICC_DIR "/AdobeRGB1998.icc");
    DisplayFrame shown(display_cube(icc));
    const ColourCube cube = display_cube(icc);
    std::vector<std::uint32_t> frame(64 * 8);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | std::uint32_t(i * 40503u * 977u);
    std::vector<std::uint32_t> want(frame.size());
    cube.convert_argb(frame.data(), want.data(), frame.size());
    const std::uint32_t* out = shown.convert(frame.data(), {64, 8}, {0, 0, 64, 8});
    EXPECT_EQ(std::vector<std::uint32_t>(out, out + frame.size()), want);
    EXPECT_NE(want, frame) << "AdobeRGB changes sRGB colours";
}

// Profiles the display cannot be given, each refused with what is wrong.
TEST(DisplayProfile, UnusableProfilesRefusedSayingWhy) {
    const std::vector<std::uint8_t> swapped_icc = file_bytes(COBBLE_ICC_DIR "/SwappedRedAndGreen.icc");
    const struct {
        const char* what;
        std::vector<std::uint8_t> icc;
        const char* complaint;
    } cases[] = {
        {"empty", {}, "0 bytes: not an ICC profile"},
        {"text", std::vector<std::uint8_t>(300, 'x'), "300 bytes: not an ICC profile"},
        {"cut short", std::vector<std::uint8_t>(swapped_icc.begin(), swapped_icc.begin() + 200),
         "200 bytes: not an ICC profile"},
        {"grey", grey_profile(), "not an RGB profile"},
        {"Lab", saved(cmsCreateLab4Profile(nullptr)), "not an RGB profile"},
    };
    for (const auto& c : cases) {
        try {
            display_cube(c.icc);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.complaint), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace cobble
