#include "colour/code_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "colour/colour_transform.h"
#include "colour_oracle.h"
#include "each_kernel_target.h"
#include "hwy/targets.h"

namespace cobble {
namespace {

std::vector<std::uint8_t> every_grid_pixel() {
    std::vector<std::uint8_t> rgba;
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 3) {
            for (int b = 0; b < 256; b += 3)
                rgba.insert(rgba.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 200});
        }
    }
    return rgba;
}

// The grid's pixels whose channels are all at most `top`.
std::vector<std::uint8_t> pixels_up_to(int top) {
    std::vector<std::uint8_t> in;
    const std::vector<std::uint8_t> all = every_grid_pixel();
    for (std::size_t i = 0; i < all.size(); i += 4) {
        if (std::max({all[i], all[i + 1], all[i + 2]}) <= top) in.insert(in.end(), &all[i], &all[i + 4]);
    }
    return in;
}

// Each known primaries and transfer against LittleCMS's transform of a
// profile made of the same primaries and curve. A profile's curve ends at
// its white, so PQ and HLG are compared up to their reference white (203
// cd/m2 at 148 of 255, HLG's 75 % at 191), where they convert exactly.
TEST(CodePoints, AgreeWithLittleCmsProfiles) {
    for (const int primaries : {1, 9, 11, 12}) {
        for (const int transfer : {1, 4, 5, 6, 8, 13, 14, 15, 16, 18}) {
            const std::vector<std::uint8_t> in = pixels_up_to(transfer == 16 ? 148 : transfer == 18 ? 191 : 255);
            std::vector<double> colours;
            for (std::size_t i = 0; i < in.size(); i += 4) {
                for (int c = 0; c < 3; ++c) colours.push_back(in[i + c] / 255.0);
            }
            const auto space = code_point_primaries(primaries);
            const auto curve = code_point_transfer(transfer);
            ASSERT_TRUE(space && curve) << primaries << ", " << transfer;
            const double xy[8] = {space->red.x,  space->red.y,  space->green.x, space->green.y,
                                  space->blue.x, space->blue.y, space->white.x, space->white.y};
            const test::Bytes profile = test::rgb_profile(xy, [&](double v) { return std::min((*curve)(v), 1.0); });
            const ShaperMatrix shaper = space_transform(*space, *curve, true, 8);
            std::vector<std::uint8_t> out(in.size());
            shaper.convert_rgba8(in.data(), out.data(), in.size() / 4);
            const test::Closeness c = test::closeness(out, test::lcms_to_srgb(profile, false, colours));
            EXPECT_GE(c.share_within_one(), 0.999) << primaries << ", " << transfer << ": worst " << c.worst;
        }
    }
}

TEST(CodePoints, UnknownCodesHaveNoMeaning) {
    for (const int code : {0, 2, 3, 7, 10, 13, 22, 255}) EXPECT_FALSE(code_point_primaries(code)) << code;
    for (const int code : {0, 2, 3, 7, 9, 10, 11, 12, 17, 19, 255}) EXPECT_FALSE(code_point_transfer(code)) << code;
}

// Grey sample `v` of `bits` bits through a transform, as 8-bit sRGB.
int grey_through(const ShaperMatrix& shaper, int bits, std::uint32_t v) {
    std::uint8_t out[4];
    if (bits == 8) {
        const std::uint8_t in[4] = {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255};
        shaper.convert_rgba8(in, out, 1);
    } else {
        const std::uint8_t in[6] = {std::uint8_t(v >> 8), std::uint8_t(v),      std::uint8_t(v >> 8),
                                    std::uint8_t(v),      std::uint8_t(v >> 8), std::uint8_t(v)};
        shaper.convert_rgb16(in, 3, out, 1);
    }
    return out[0];
}

// PQ's 203 cd/m2 and HLG's 75 % are sRGB's white; below it they convert
// exactly (an 18 % grey of reference white is sRGB's 118), above it they
// stay white, and every curve rises monotonically through the roll-off.
TEST(CodePoints, HdrReferenceWhiteIsSrgbWhite) {
    const struct {
        int transfer;
        double white;  // the signal of reference white
    } cases[] = {{16, 0.58068888}, {18, 0.75}};
    for (const auto& c : cases) {
        const ShaperMatrix::Curve curve = *code_point_transfer(c.transfer);
        EXPECT_NEAR(curve(c.white), 1.0, 1e-6) << c.transfer;
        double last = -1;
        for (int i = 0; i <= 1000; ++i) {
            const double v = curve(i / 1000.0);
            EXPECT_GT(v, last) << c.transfer << " at " << i;
            last = v;
        }
        EXPECT_LT(last, 2.0) << c.transfer;
        const ShaperMatrix shaper = space_transform(*code_point_primaries(1), curve, true, 16);
        EXPECT_EQ(grey_through(shaper, 16, std::uint32_t(std::lround(c.white * 65535))), 255) << c.transfer;
        EXPECT_EQ(grey_through(shaper, 16, 65535), 255) << c.transfer;
    }
    // 18 % of 203 cd/m2 in PQ.
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 32, c1 = 3424.0 / 4096, c2 = 2413.0 / 128, c3 = 2392.0 / 128;
    const double y = std::pow(0.18 * 203 / 10000, m1);
    const double signal = std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
    const ShaperMatrix pq = space_transform(*code_point_primaries(1), *code_point_transfer(16), true, 16);
    EXPECT_NEAR(grey_through(pq, 16, std::uint32_t(std::lround(signal * 65535))), 118, 1);
}

// Narrow range puts black at 16 and white at 235, scaled to the depth.
TEST(CodePoints, NarrowRangeScalesToTheDepth) {
    const ShaperMatrix::Curve srgb = *code_point_transfer(13);
    const Primaries space = *code_point_primaries(1);
    const struct {
        int bits;
        std::uint32_t sample;
        int shown;
    } cases[] = {{8, 16, 0},    {8, 235, 255},    {8, 0, 0},        {8, 255, 255}, {8, 126, 128},
                 {16, 4096, 0}, {16, 60160, 255}, {16, 32256, 128}, {16, 4095, 0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(grey_through(space_transform(space, srgb, false, c.bits), c.bits, c.sample), c.shown,
                    c.shown % 255 ? 1 : 0)
            << c.bits << "-bit " << c.sample;
    }
    EXPECT_EQ(grey_through(space_transform(space, srgb, true, 8), 8, 16), 16);
}

}  // namespace
}  // namespace cobble
