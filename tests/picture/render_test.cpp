/*
 * Holds the one-call render to the result of resampling, turning and premultiplying as separate
 * steps, which serve as the reference. It also checks that refused sizes throw without touching
 * the output, and that resampling into memory left by an earlier size changes nothing. Scratch
 * objects and outputs are deliberately carried from case to case, so the order of the cases is
 * part of the test.
 */
#include "picture/render.h"

#include <gtest/gtest.h>

#include <vector>

#include "picture/premultiply.h"
#include "test_pictures.h"

namespace cobble {
namespace {

// Both buffers start filled with this, so comparing them whole also covers the padding after each
// row: a write past the row's end shows as a difference.
constexpr std::uint32_t untouched = 0x12345678;

// `stride` counts 32-bit words, not bytes, and must be at least the turned picture's width.
std::vector<std::uint32_t> from_blocks(const Picture& source, int width, int height, int angle,
                                       std::ptrdiff_t stride) {
    const Picture turned = turn(resample(source, width, height), angle);
    std::vector<std::uint32_t> out(std::size_t(stride) * std::size_t(turned.height), untouched);
    premultiply_argb32(turned, out.data(), stride);
    return out;
}

// One scratch for every case, so that tables and buffers left by one size
// must not leak into the next.
TEST(Render, IsTheBuildingBlocksBitForBit) {
    // Covers quarter turns, angles just beside zero, shrinking, enlarging, a single pixel, and
    // sizes where only one side changes.
    const struct {
        int source_width, source_height, width, height, angle;
    } cases[] = {
        {90, 70, 45, 35, 0},    {90, 70, 45, 35, 30},  {90, 70, 45, 35, 90},   {90, 70, 45, 35, 180},
        {90, 70, 45, 35, 270},  {90, 70, 45, 35, 1},   {90, 70, 45, 35, 359},  {90, 70, 90, 70, 0},
        {90, 70, 90, 70, 45},   {30, 20, 77, 51, 200}, {30, 20, 30, 61, 91},   {300, 200, 150, 100, 1},
        {1200, 801, 600, 400, 30}, {5, 3, 1, 1, 10},   {64, 48, 17, 48, 135},
    };
    RenderScratch scratch;
    for (const auto& c : cases) {
        const Picture source = testing::detailed_picture(c.source_width, c.source_height, 5);
        const Size size = turned_size(c.width, c.height, c.angle);
        const std::ptrdiff_t stride = size.width + 3;
        std::vector<std::uint32_t> out(std::size_t(stride) * std::size_t(size.height), untouched);
        render(source, c.width, c.height, c.angle, scratch, out.data(), stride);
        EXPECT_EQ(out, from_blocks(source, c.width, c.height, c.angle, stride))
            << c.source_width << "x" << c.source_height << " to " << c.width << "x" << c.height << " at "
            << c.angle;
    }
}

TEST(Render, RefusesWhatResampleAndTurnRefuse) {
    const Picture source = testing::flat_picture(10, 10, {1, 2, 3, 255});
    RenderScratch scratch;
    // Four words are enough only because each call must throw before it writes.
    std::vector<std::uint32_t> out(4, untouched);
    EXPECT_THROW(render(source, 0, 5, 30, scratch, out.data(), 2), std::invalid_argument);
    EXPECT_THROW(render(source, 30000, 30000, 0, scratch, out.data(), 2), std::invalid_argument);
    // Before turning this is 60 million pixels, but the box around it at 45 degrees is about 22627
    // on a side, some 512 million.
    EXPECT_THROW(render(source, 30000, 2000, 45, scratch, out.data(), 2), std::invalid_argument);
    EXPECT_EQ(out, std::vector<std::uint32_t>(4, untouched));
}

TEST(Resample, IntoReusedMemoryIsTheSame) {
    ResampleScratch scratch;
    Picture out;
    // The second 40 repeats the first case with what 80 left behind.
    for (const int width : {40, 13, 80, 40}) {
        const Picture source = testing::detailed_picture(40, 30, std::uint32_t(width));
        resample(source, width, 21, scratch, out);
        EXPECT_EQ(out, resample(source, width, 21)) << width;
    }
    const Picture same = testing::detailed_picture(40, 30, 1);
    // Asks for the source's own size while `out` still holds a picture 21 high.
    resample(same, 40, 30, scratch, out);
    EXPECT_EQ(out, same);
}

}  // namespace
}  // namespace cobble
