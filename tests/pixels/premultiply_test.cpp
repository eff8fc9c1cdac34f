/*
 * Tests that straight RGBA pixels become premultiplied ARGB words, rounded to nearest, with the
 * padding between rows left alone.
 */
#include "pixels/premultiply.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_pictures.h"

namespace cobble {
namespace {

TEST(PremultiplyArgb32, RoundsEachChannelAndKeepsTheStride) {
    PictureWriter written(2, 2);
    const Color pixels[] = {{255, 128, 0, 255}, {255, 128, 1, 128}, {200, 100, 3, 0}, {77, 254, 255, 1}};
    for (int i = 0; i < 4; ++i) {
        std::uint8_t* p = written.pixel(i % 2, i / 2);
        p[0] = pixels[i].r, p[1] = pixels[i].g, p[2] = pixels[i].b, p[3] = pixels[i].a;
    }
    const Picture picture = std::move(written);
    const std::uint32_t untouched = 0xdeadbeef;
    // Rows of two pixels in a stride of three leave the third word of each row as it was.
    std::vector<std::uint32_t> out(2 * 3, untouched);
    premultiply_argb32(picture, out.data(), 3);
    // For the second pixel, 128 * 128 / 255 = 64.25 gives 0x40, and 1 * 128 / 255 = 0.502 gives
    // 0x01.
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0xffff8000, 0x80804001, untouched, 0x00000000, 0x01000101, untouched}));
}

}  // namespace
}  // namespace cobble
