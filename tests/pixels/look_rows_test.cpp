#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "each_kernel_target.h"
#include "hwy/targets.h"
#include "pixels/look_rows.h"

namespace cobble {
namespace {

using LookRows = test::EachKernelTarget;

Look look_of(std::optional<Color> fill, std::vector<unsigned> steps) {
    Look look{fill, ChannelMap()};
    for (const unsigned tenths : steps) look.map.then_brighten(tenths);
    return look;
}

// Fills and brightness steps alone and together: opaque, half and clear
// colours, single steps and short runs of them (made by their arithmetic),
// longer runs (by the table), and the ends of the steps' range (0, which
// makes every channel black, and the largest).
const std::vector<Look>& looks() {
    static const std::vector<Look> all{
        look_of(std::nullopt, {}),
        look_of(Color{255, 0, 0, 255}, {}),
        look_of(Color{10, 200, 30, 128}, {}),
        look_of(Color{0, 0, 0, 0}, {}),
        look_of(std::nullopt, {9}),
        look_of(std::nullopt, {11}),
        look_of(std::nullopt, {10}),
        look_of(std::nullopt, {13}),
        look_of(std::nullopt, {20}),
        look_of(std::nullopt, {11, 11, 11}),
        look_of(std::nullopt, {9, 9, 9, 9}),
        look_of(std::nullopt, {10, 10}),
        look_of(std::nullopt, {9, 11, 9, 11, 9}),
        look_of(std::nullopt, {0}),
        look_of(std::nullopt, {max_brightness_tenths}),
        look_of(Color{40, 80, 120, 200}, {11}),
        look_of(Color{255, 255, 255, 255}, {9, 9, 11}),
        look_of(Color{7, 250, 128, 1}, {max_brightness_tenths, 9}),
        look_of(Color{90, 20, 200, 255}, {11, 11, 9, 11, 11, 9}),
    };
    return all;
}

// The rule itself, pixel by pixel in plain integers: the fill of every
// channel by the pixel's alpha, then R, G and B through the table.
std::vector<std::uint8_t> by_rule(const Look& look, std::vector<std::uint8_t> in) {
    for (std::size_t i = 0; i < in.size(); i += 4) {
        const unsigned m = in[i + 3];
        if (look.fill) {
            const unsigned flat[4] = {look.fill->r, look.fill->g, look.fill->b, look.fill->a};
            for (int c = 0; c < 4; ++c) in[i + c] = std::uint8_t((in[i + c] * (255 - m) + flat[c] * m + 127) / 255);
        }
        for (int c = 0; c < 3; ++c) in[i + c] = look.map.table()[in[i + c]];
    }
    return in;
}

// Every value of a channel under every alpha, in each of R, G and B.
std::vector<std::uint8_t> every_channel_and_alpha() {
    std::vector<std::uint8_t> in;
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned v = 0; v < 256; ++v) {
            in.insert(in.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 7 + 3), std::uint8_t(a)});
        }
    }
    return in;
}

TEST_F(LookRows, EveryChannelUnderEveryAlphaByTheRuleOnEveryTarget) {
    const std::vector<std::uint8_t> in = every_channel_and_alpha();
    ASSERT_GE(targets().size(), 1u);
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t k = 0; k < looks().size(); ++k) {
            const Look& look = looks()[k];
            const std::vector<std::uint8_t> want = by_rule(look, in);
            std::vector<std::uint8_t> out(in.size());
            look_rows(look, in.data(), out.data(), in.size() / 4);
            for (std::size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(out[i], want[i]) << hwy::TargetName(target) << ", look " << k << ", byte " << i;
        }
    }
}

// Random rows of every length up to a few vectors, from unaligned starts,
// into another buffer and in place: the vector lanes and the tail agree.
TEST_F(LookRows, RandomRowsOfAnyLengthAndStartInPlaceOrNot) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(4 * 300);
    for (std::uint8_t& b : noise) b = std::uint8_t(random());
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t k = 0; k < looks().size(); ++k) {
            const Look& look = looks()[k];
            for (std::size_t pixels = 1; pixels <= 70; ++pixels) {
                const std::size_t start = 4 * (pixels % 5);
                const std::vector<std::uint8_t> row(noise.begin() + std::ptrdiff_t(start),
                                                    noise.begin() + std::ptrdiff_t(start + 4 * pixels));
                const std::vector<std::uint8_t> want = by_rule(look, row);
                std::vector<std::uint8_t> out(row.size(), 0xAB);
                look_rows(look, row.data(), out.data(), pixels);
                ASSERT_EQ(out, want) << hwy::TargetName(target) << ", look " << k << ", " << pixels << " pixels";
                std::vector<std::uint8_t> in_place = row;
                look_rows(look, in_place.data(), in_place.data(), pixels);
                ASSERT_EQ(in_place, want) << hwy::TargetName(target) << ", look " << k << ", in place";
            }
        }
    }
}

// Several rows at once, each from its own place into its line of a strided
// buffer, as the resampler reads a run of columns of the rows it sums.
TEST_F(LookRows, ManyRowsIntoAStridedBufferAsEachAlone) {
    std::mt19937 random(11);
    constexpr int rows = 5;
    constexpr std::size_t pixels = 37;
    constexpr std::size_t stride = 4 * 40;
    std::vector<std::vector<std::uint8_t>> sources(rows, std::vector<std::uint8_t>(4 * pixels));
    const std::uint8_t* in[rows];
    for (int k = 0; k < rows; ++k) {
        for (std::uint8_t& b : sources[std::size_t(k)]) b = std::uint8_t(random());
        in[k] = sources[std::size_t(k)].data();
    }
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t l = 0; l < looks().size(); ++l) {
            std::vector<std::uint8_t> out(stride * rows, 0xAB);
            look_rows(looks()[l], in, rows, out.data(), stride, pixels);
            for (int k = 0; k < rows; ++k) {
                const std::vector<std::uint8_t> want = by_rule(looks()[l], sources[std::size_t(k)]);
                const auto line = out.begin() + std::ptrdiff_t(stride) * k;
                ASSERT_TRUE(std::equal(want.begin(), want.end(), line))
                    << hwy::TargetName(target) << ", look " << l << ", row " << k;
                ASSERT_TRUE(std::all_of(line + std::ptrdiff_t(want.size()), line + std::ptrdiff_t(stride),
                                        [](std::uint8_t b) { return b == 0xAB; }))
                    << "beyond row " << k;
            }
        }
    }
}

// The bytes beyond the row are not written.
TEST(LookRowsEdges, WritesOnlyItsPixels) {
    std::vector<std::uint8_t> in(4 * 40, 77);
    std::vector<std::uint8_t> out(4 * 40, 0xAB);
    look_rows(look_of(Color{1, 2, 3, 255}, {9}), in.data(), out.data(), 33);
    for (std::size_t i = 4 * 33; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAB) << "byte " << i;
    EXPECT_NE(out[0], 0xAB);
}

}  // namespace
}  // namespace cobble
