#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include "canvas/pixel_buffers.h"
#include "editor_fixture.h"
#include "render/turn.h"

namespace cobble::test {
namespace {

class CanvasTest : public EditorFixture {
protected:
    ItemId add(int x, int y, int width, int height, Color color = {0, 0, 255, 255}) {
        return canvas.create_image(x, y, canvas.make_image(flat_picture(width, height, color)));
    }
};

TEST_F(CanvasTest, NewItemsGoOnTopAndKeepTheirPlaceWhenChanged) {
    const ItemId a = add(100, 100, 10, 10);
    const ItemId b = add(110, 100, 10, 10);
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{label, a, b}));
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);

    canvas.set_image(a, canvas.make_image(flat_picture(30, 30, {1, 2, 3, 255})));
    canvas.move_to(a, 400, 300);
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{label, a, b}));
    EXPECT_EQ(canvas.bounds(a), (Rect{385, 285, 30, 30}));
}

TEST_F(CanvasTest, RaiseLowerAndRemoveChangeTheOrder) {
    const ItemId a = add(100, 100, 10, 10);
    const ItemId b = add(110, 100, 10, 10);
    const ItemId c = add(120, 100, 10, 10);
    canvas.raise_to_top(a);
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{label, b, c, a}));
    canvas.lower_to_bottom(c);
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{c, label, b, a}));
    canvas.remove(b);
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{c, label, a}));
    EXPECT_FALSE(canvas.has_item(b));
    EXPECT_THROW(canvas.move_to(b, 0, 0), std::invalid_argument);
    // Ids stay unique after a removal.
    const ItemId d = add(0, 0, 1, 1);
    EXPECT_NE(d, b);
}

TEST_F(CanvasTest, PictureIsPlacedByItsCentreWithHalvesRoundedDown) {
    EXPECT_EQ(canvas.bounds(add(150, 150, 150, 100)), (Rect{75, 100, 150, 100}));
    EXPECT_EQ(canvas.bounds(add(150, 150, 151, 101)), (Rect{75, 100, 151, 101}));
    EXPECT_EQ(canvas.bounds(add(10, 10, 1, 1)), (Rect{10, 10, 1, 1}));
}

TEST_F(CanvasTest, NearestPicksByDistanceToTheRectangleAndTiesGoToTheTopmost) {
    const ItemId lower = add(300, 300, 100, 100);  // columns and rows 250 .. 349
    const ItemId upper = add(340, 300, 100, 100);  // columns 290 .. 389
    const ItemId far = add(800, 300, 20, 20);      // columns 790 .. 809

    EXPECT_EQ(canvas.find_nearest(260, 300), lower);  // inside the lower one only
    EXPECT_EQ(canvas.find_nearest(300, 300), upper);  // inside both
    EXPECT_EQ(canvas.find_nearest(349, 300), upper);
    EXPECT_EQ(canvas.find_nearest(500, 300), upper);   // 111 from upper, 290 from far
    EXPECT_EQ(canvas.find_nearest(600, 300), far);     // 211 from upper, 190 from far
    EXPECT_EQ(canvas.find_nearest(5000, -5000), far);  // no distance limit
    canvas.lower_to_bottom(upper);
    EXPECT_EQ(canvas.find_nearest(300, 300), lower);
}

TEST_F(CanvasTest, NearestMeasuresStraightLineDistance) {
    const ItemId right = add(230, 100, 20, 20);  // columns 220 .. 239, rows 90 .. 109
    const ItemId below = add(100, 215, 20, 20);  // columns 90 .. 109, rows 205 .. 224
    // (200, 190): right is 20 across and 80 up (6800); below is 91 across and 15 down (8506).
    EXPECT_EQ(canvas.find_nearest(200, 190), right);
    // (150, 190): right is 70 and 80 (11300); below is 41 and 15 (1906).
    EXPECT_EQ(canvas.find_nearest(150, 190), below);
}

TEST_F(CanvasTest, PicturesBlendByAlphaInStackingOrder) {
    add(100, 100, 20, 20, {255, 0, 0, 255});
    add(105, 100, 20, 20, {0, 0, 255, 128});
    const Picture shot = canvas.render();
    EXPECT_EQ(color_at(shot, 600, 400), background);
    EXPECT_EQ(color_at(shot, 92, 100), (Color{255, 0, 0, 255}));
    // Half-transparent blue over red, and over the background.
    const Color over_red = color_at(shot, 100, 100);
    EXPECT_NEAR(over_red.r, 127, 1);
    EXPECT_NEAR(over_red.b, 128, 1);
    const Color over_background = color_at(shot, 113, 100);
    EXPECT_NEAR(over_background.r, (0xfd * 127) / 255, 1);
    EXPECT_NEAR(over_background.b, (0xe6 * 127 + 255 * 128) / 255, 1);
}

// Premultiplied pixels blend by one exact rule, each channel
// over + (under * (255 - alpha) + 127) / 255 rounded down: half-transparent
// blue (128 of 255) over red and over the background.
TEST_F(CanvasTest, BlendsByTheOneExactRule) {
    add(100, 100, 20, 20, {255, 0, 0, 255});
    add(105, 100, 20, 20, {0, 0, 255, 128});
    const Picture shot = canvas.render();
    EXPECT_EQ(color_at(shot, 100, 100), (Color{127, 0, 128, 255}));
    EXPECT_EQ(color_at(shot, 113, 100),
              (Color{(0xfd * 127 + 127) / 255, (0xf5 * 127 + 127) / 255, 128 + (0xe6 * 127 + 127) / 255, 255}));
}

// Seeded random changes through the canvas's own operations, the label
// among the items: after each, the canvas as shown (from the kept composite
// below the item changed last) equals every item blended from the
// background up.
TEST_F(CanvasTest, ShownCanvasEqualsEveryItemBlendedAfterRandomChanges) {
    std::mt19937 random(7);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto image = [&] {
        Picture p = detailed_picture(pick(1, 300), pick(1, 200), std::uint32_t(random()));
        if (pick(0, 2) == 0) p = turn(p, pick(0, 3) == 0 ? 90 * pick(1, 3) : pick(1, 359));
        return canvas.make_image(p);
    };
    std::vector<ItemId> items;
    // What each item shows, kept as a part keeps it, for copies and restores.
    std::map<ItemId, DisplayImage> shows;
    const auto create = [&](int x, int y, const DisplayImage& shown_image) {
        const ItemId made = canvas.create_image(x, y, shown_image);
        items.push_back(made);
        shows[made] = shown_image;
    };
    std::vector<std::pair<DisplayImage, Rect>> deleted;
    for (int step = 0; step < 120; ++step) {
        const int what = items.empty() ? 0 : pick(0, 7);
        const ItemId item = items.empty() ? 0 : items[std::size_t(pick(0, int(items.size()) - 1))];
        switch (what) {
            case 0: create(pick(-100, 1100), pick(-100, 650), image()); break;
            case 1:
                shows[item] = image();
                canvas.set_image(item, shows[item]);
                break;
            case 2: canvas.move_to(item, pick(-100, 1100), pick(-100, 650)); break;
            case 3: canvas.raise_to_top(item); break;
            case 4: canvas.lower_to_bottom(pick(0, 3) == 0 ? label : item); break;
            case 5: {
                const Rect r = canvas.bounds(item);
                create(r.left + r.width / 2 + 30, r.top + r.height / 2 + 30, shows[item]);
                break;
            }
            case 6: {
                const Rect r = canvas.bounds(item);
                deleted.push_back({shows[item], r});
                canvas.remove(item);
                std::erase(items, item);
                break;
            }
            default:
                if (deleted.empty()) break;
                const auto& [restored, r] = deleted.back();
                create(r.left + r.width / 2, r.top + r.height / 2, restored);
                deleted.pop_back();
        }
        ASSERT_EQ(canvas.render(), canvas.render_all()) << "step " << step << ", operation " << what;
    }
}

// An item whose picture holds only some of its pixels: the whole rectangle
// counts for bounds() and the nearest-item pick, and the pixels held are drawn
// at their place in it, nothing else. One that holds none draws nothing and is
// picked all the same.
TEST_F(CanvasTest, APictureShowingPartOfItsRectangleKeepsTheWholeRectangle) {
    const Color red{255, 0, 0, 255};
    const DisplayImage partly =
        canvas.make_image(200, 100, Rect{150, 20, 40, 30}, [&](std::uint32_t* pixels, std::ptrdiff_t stride) {
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) pixels[y * stride + x] = 0xffff0000u;
        });
    EXPECT_EQ(partly.width(), 200);
    EXPECT_EQ(partly.shown(), (Rect{150, 20, 40, 30}));
    const ItemId item = canvas.create_image(600, 300, partly);  // columns 500 .. 699, rows 250 .. 349
    EXPECT_EQ(canvas.bounds(item), (Rect{500, 250, 200, 100}));
    EXPECT_EQ(canvas.find_nearest(505, 255), item);
    const Picture shot = canvas.render();
    EXPECT_EQ(color_at(shot, 650, 270), red);
    EXPECT_EQ(color_at(shot, 689, 299), red);
    EXPECT_EQ(color_at(shot, 649, 270), background);
    EXPECT_EQ(color_at(shot, 690, 270), background);
    EXPECT_EQ(color_at(shot, 650, 300), background);
    EXPECT_EQ(color_at(shot, 505, 255), background);

    bool drawn = false;
    const DisplayImage none =
        canvas.make_image(300, 300, Rect{}, [&](std::uint32_t*, std::ptrdiff_t) { drawn = true; });
    EXPECT_FALSE(drawn);
    const ItemId off = canvas.create_image(-400, -400, none);
    EXPECT_EQ(canvas.bounds(off), (Rect{-550, -550, 300, 300}));
    EXPECT_EQ(canvas.find_nearest(-300, -300), off);
    EXPECT_EQ(canvas.render(), shot);
}

TEST_F(CanvasTest, MakeImageRefusesAShownRectangleOutsideThePicture) {
    const auto draw = [](std::uint32_t*, std::ptrdiff_t) {};
    EXPECT_THROW(canvas.make_image(10, 10, Rect{5, 0, 6, 10}, draw), std::invalid_argument);
    EXPECT_THROW(canvas.make_image(10, 10, Rect{-1, 0, 5, 5}, draw), std::invalid_argument);
    EXPECT_THROW(canvas.make_image(0, 10, Rect{}, draw), std::invalid_argument);
}

// A draw that throws hands its buffer back, and the next picture gets it.
TEST_F(CanvasTest, ABufferComesBackWhenTheDrawThrows) {
    const auto pool = std::make_shared<PixelBuffers>();
    std::uint32_t* first = nullptr;
    try {
        PixelBuffers::Loan loan = pool->take(6000);
        first = loan->pixels.get();
        throw std::runtime_error("draw failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(pool->free_count(), 1u);
    // A picture of its size class, or of the class below, takes it again.
    EXPECT_EQ(pool->take(6000)->pixels.get(), first);
    EXPECT_EQ(pool->take(5000)->pixels.get(), first);

    EXPECT_THROW(canvas.make_image(30, 30, Rect{0, 0, 30, 30},
                                   [](std::uint32_t*, std::ptrdiff_t) { throw std::runtime_error("draw failed"); }),
                 std::runtime_error);
    const DisplayImage after = canvas.make_image(flat_picture(30, 30, {1, 2, 3, 255}));
    EXPECT_EQ(after.to_picture(), flat_picture(30, 30, {1, 2, 3, 255}));
}

TEST_F(CanvasTest, LabelIsTheFirstItemAndHasTheSizeOfItsText) {
    const Rect r = canvas.bounds(label);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_GT(r.width, 30);
    EXPECT_LT(r.width, 80);
    EXPECT_GT(r.height, 10);
    EXPECT_LT(r.height, 30);
    // The label's grey is drawn inside its rectangle only.
    const Picture shot = canvas.render();
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            if (color_at(shot, x, y) == background) continue;
            ++inked;
            EXPECT_TRUE(x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height) << x << "," << y;
        }
    EXPECT_GT(inked, 20);
}

}  // namespace
}  // namespace cobble::test
