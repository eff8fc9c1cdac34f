#include "canvas/shared_display_images.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace cobble {
namespace {

class SharedDisplayImagesTest : public ::testing::Test {
protected:
    // A 4 x 3 picture of one colour, counting the pictures made.
    DisplayImage make(std::uint32_t colour) {
        ++made;
        return DisplayImage::make(*pool, 4, 3, Rect{0, 0, 4, 3}, ImageBox{4, 3, 1.0},
                                  [colour](std::uint32_t* pixels, std::ptrdiff_t stride) {
                                      for (int i = 0; i < 3 * stride; ++i) pixels[i] = colour;
                                  });
    }

    const std::shared_ptr<PixelBuffers> pool = std::make_shared<PixelBuffers>();
    SharedDisplayImages shared;
    int made = 0;
    const SharedDisplayImages::Key key{7, Look(), 40, 30, 90, 4, 3, Rect{0, 0, 4, 3}, ImageBox{4, 3, 1.0}};
};

TEST_F(SharedDisplayImagesTest, TheSameKeyShowsThePictureStillShown) {
    const DisplayImage first = shared.find_or_make(key, [&] { return make(0xff102030); });
    const DisplayImage again = shared.find_or_make(key, [&] { return make(0xff405060); });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(again.pixels(), first.pixels());
    EXPECT_EQ(again.to_picture(), first.to_picture());
}

TEST_F(SharedDisplayImagesTest, AKeyDifferingInAnythingMakesItsOwn) {
    const DisplayImage first = shared.find_or_make(key, [&] { return make(0xff102030); });
    std::vector<SharedDisplayImages::Key> others(10, key);
    others[0].source = 8;
    others[8].look.map.then_brighten(9);
    others[9].look.fill = Color{0, 0, 0, 255};
    others[1].drawn_width = 41;
    others[2].drawn_height = 31;
    others[3].angle = 91;
    others[4].width = 5;
    others[5].height = 4;
    others[6].shown.left = 1;
    others[7].box.ratio = 2.0;
    std::vector<DisplayImage> shown;
    for (const auto& other : others) {
        shown.push_back(shared.find_or_make(other, [&] { return make(0xff405060); }));
        EXPECT_NE(shown.back().pixels(), first.pixels());
    }
    EXPECT_EQ(made, 11);
}

TEST_F(SharedDisplayImagesTest, APictureNoItemShowsIsMadeAnew) {
    {
        const DisplayImage gone = shared.find_or_make(key, [&] { return make(0xff102030); });
    }
    EXPECT_EQ(pool->free_count(), 1u);  // its buffer went back
    const DisplayImage again = shared.find_or_make(key, [&] { return make(0xff405060); });
    EXPECT_EQ(made, 2);
    EXPECT_EQ(again.to_picture().pixel(0, 0)[1], 0x50);
}

TEST_F(SharedDisplayImagesTest, AFailedMakeLeavesNothingKnown) {
    EXPECT_THROW(shared.find_or_make(key, []() -> DisplayImage { throw std::runtime_error("draw failed"); }),
                 std::runtime_error);
    const DisplayImage made_now = shared.find_or_make(key, [&] { return make(0xff102030); });
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(made_now.pixels());
    EXPECT_NE(made_now.pixels()->data(), nullptr);
}

}  // namespace
}  // namespace cobble
