/*
 * Checks which pictures a `SharedDisplayImages` hands out again and which it has made. The tests
 * pass a key and a callback to `find_or_make`; most callbacks go through the fixture's `make`,
 * whose counter tells a found picture from a new one. Sharing lasts only while some `DisplayImage`
 * of the picture is alive, so the tests hold results in named variables or drop them on purpose.
 */
#include "canvas/shared_display_images.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace cobble {
namespace {

class SharedDisplayImagesTest : public ::testing::Test {
protected:
    // A 4 x 3 picture of one colour, a window of `whole`, counting the
    // pictures made.
    DisplayImage make(std::uint32_t colour, std::uint64_t whole = 0) {
        ++made;
        return DisplayImage::make(*pool, 4, 3, Rect{0, 0, 4, 3}, ImageBox{4, 3, 1.0}, whole,
                                  [colour](std::uint32_t* pixels, std::ptrdiff_t stride) {
                                      // The stride counts pixels, so this fills whole rows, with
                                      // whatever lies beyond the fourth pixel.
                                      for (int i = 0; i < 3 * stride; ++i) pixels[i] = colour;
                                  });
    }

    const std::shared_ptr<PixelBuffers> pool = std::make_shared<PixelBuffers>();
    SharedDisplayImages shared;
    int made = 0;
    const SharedDisplayImages::Key key{7, Look(), 40, 30, 90, 4, 3, Rect{0, 0, 4, 3}, ImageBox{4, 3, 1.0}};
};

TEST_F(SharedDisplayImagesTest, TheSameKeyShowsThePictureStillShown) {
    const DisplayImage first = shared.find_or_make(key, [&](std::uint64_t) { return make(0xff102030); });
    const DisplayImage again = shared.find_or_make(key, [&](std::uint64_t) { return make(0xff405060); });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(again.pixels(), first.pixels());
    EXPECT_EQ(again.to_picture(), first.to_picture());
}

TEST_F(SharedDisplayImagesTest, AKeyDifferingInAnythingMakesItsOwn) {
    const DisplayImage first = shared.find_or_make(key, [&](std::uint64_t) { return make(0xff102030); });
    // One copy for each changed part, so a part left out of the comparison shows up as a picture
    // wrongly shared.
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
    // Keeps every picture shown, so a key wrongly matching an earlier one would find it and leave
    // `made` below 11.
    std::vector<DisplayImage> shown;
    for (const auto& other : others) {
        shown.push_back(shared.find_or_make(other, [&](std::uint64_t) { return make(0xff405060); }));
        EXPECT_NE(shown.back().pixels(), first.pixels());
    }
    EXPECT_EQ(made, 11);
}

TEST_F(SharedDisplayImagesTest, APictureNoItemShowsIsMadeAnew) {
    {
        const DisplayImage gone = shared.find_or_make(key, [&](std::uint64_t) { return make(0xff102030); });
    }
    EXPECT_EQ(pool->free_count(), 1u);  // its buffer went back
    const DisplayImage again = shared.find_or_make(key, [&](std::uint64_t) { return make(0xff405060); });
    EXPECT_EQ(made, 2);
    // Green of the second colour, 0xff405060; the first picture would give 0x20 here.
    EXPECT_EQ(again.to_picture().pixel(0, 0)[1], 0x50);
}

TEST_F(SharedDisplayImagesTest, AFailedMakeLeavesNothingKnown) {
    EXPECT_THROW(
        shared.find_or_make(key, [](std::uint64_t) -> DisplayImage { throw std::runtime_error("draw failed"); }),
        std::runtime_error);
    const DisplayImage made_now = shared.find_or_make(key, [&](std::uint64_t) { return make(0xff102030); });
    // The throwing callback never reaches `make`, so only the second call counts.
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(made_now.pixels());
    EXPECT_NE(made_now.pixels()->data(), nullptr);
}

// Keys that differ in the part held alone are windows of one whole while one
// of them is shown; any other difference, or none shown, makes a new whole.
TEST_F(SharedDisplayImagesTest, WindowsOfOnePictureShareTheirWhole) {
    const auto made_whole = [&](const SharedDisplayImages::Key& k) {
        // Stays 0 if the callback is not run, so a picture found instead of made fails the check
        // against its own nonzero whole.
        std::uint64_t given = 0;
        const DisplayImage image = shared.find_or_make(k, [&](std::uint64_t whole) {
            given = whole;
            return make(0xff102030, whole);
        });
        EXPECT_EQ(image.pixels()->whole, given);
        return std::pair{image, given};
    };
    // `first` stays alive to the end of the test, which keeps its whole known to the later keys.
    const auto [first, whole] = made_whole(key);
    EXPECT_NE(whole, 0u);
    SharedDisplayImages::Key moved = key;
    moved.shown = Rect{1, 1, 3, 2};
    const auto [window, window_whole] = made_whole(moved);
    EXPECT_EQ(window_whole, whole);
    SharedDisplayImages::Key turned = moved;
    turned.angle = 91;
    EXPECT_NE(made_whole(turned).second, whole);
    // Starts from `moved`, not `turned`, so the look alone sets it apart from a window already
    // shown.
    SharedDisplayImages::Key brighter = moved;
    brighter.look.map.then_brighten(9);
    EXPECT_NE(made_whole(brighter).second, whole);
    EXPECT_EQ(made, 4);
}

}  // namespace
}  // namespace cobble
