/*
 * Checks how a part turns its picture, centre, angle and two scale factors into the item shown on
 * the canvas. A table of sizes applies one change to a fresh part and compares rectangles; the
 * other tests lead parts through construction, changes, failed redraws, detaching and destruction.
 * The rule behind many of them is that a change is stored in the part's fields first and the item
 * is redrawn afterwards. A redraw that cannot be made therefore throws std::runtime_error and
 * leaves the old picture on the canvas, while the fields keep their new values for the next
 * redraw. The fixture's label is already on the canvas, which is why expected stacking orders
 * include it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editor_fixture.h"
#include "png/png_file.h"

namespace cobble::test {
namespace {

class PartTest : public EditorFixture {};

// A picture of the given size, changed by the given operations, shown at (150, 150).
struct SizeCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only characters GoogleTest accepts there.
    std::string name;
    int width;
    int height;
    // Runs after the part has been drawn once at scale 0.5, so its factors multiply that half.
    std::function<void(Part&)> change;
    // The upright box around the turned picture, in canvas coordinates. Its left and top are the
    // centre minus half the size with the fraction dropped: a width of 99 around 150 starts at 150
    // - 49 = 101.
    Rect shown;
};

class PartSizeTest : public EditorFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PartSizeTest, ShownRectangle) {
    const SizeCase& c = GetParam();
    Part& part = add_part(picture("p.png", c.width, c.height), 150, 150);
    c.change(part);
    EXPECT_EQ(shown(part), c.shown);
    // The image reports the size of the whole part, not just of the window that lies on the
    // canvas.
    EXPECT_EQ(part.tkimg->width(), c.shown.width);
    EXPECT_EQ(part.tkimg->height(), c.shown.height);
}

const auto none = [](Part&) {};

// Sides are truncated after scaling, then the turned box is rounded outwards. At one degree, 150 x
// 100 needs about 151.7 x 102.6 and gets 152 x 104; 100 x 50 needs about 100.9 x 51.7 and gets 102
// x 52. A change to either rounding shows up here first.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PartSizeTest,
    ::testing::Values(
        // Half size, centred: columns 75 .. 224, rows 100 .. 199.
        SizeCase{"Half", 300, 200, none, {75, 100, 150, 100}},
        SizeCase{"HalvesAreDropped", 301, 201, none, {75, 100, 150, 100}},
        SizeCase{"TwoPixelsWideShowsOne", 2, 40, none, {150, 140, 1, 20}},
        SizeCase{"QuarterTurnSwapsSides", 300, 200, [](Part& p) { p.rotate(90); }, {100, 75, 100, 150}},
        SizeCase{"OneDegree", 300, 200, [](Part& p) { p.rotate(1); }, {74, 98, 152, 104}},
        SizeCase{"OneDegreeSmall", 200, 100, [](Part& p) { p.rotate(1); }, {99, 124, 102, 52}},
        SizeCase{"MinusOneDegree", 200, 100, [](Part& p) { p.rotate(-1); }, {99, 124, 102, 52}},
        SizeCase{"UpThenDownIsNotBack",
                 200,
                 100,
                 [](Part& p) {
                     p.resize(1.01);
                     // The factors multiply to 0.5 * 1.01 * 0.99 = 0.49995, so 200 x 100 gives
                     // 99.99 x 49.995, truncated to 99 x 49.
                     p.resize(0.99);
                 },
                 {101, 126, 99, 49}},
        SizeCase{"OwnWidthBeforeTurning",
                 200,
                 100,
                 [](Part& p) {
                     p.rotate(90);
                     // Scaling acts on the picture's own width, before the turn. 100 * 1.01^10 is
                     // about 110.46, truncated to 110, and the quarter turn makes that the height
                     // shown.
                     for (int i = 0; i < 10; ++i) p.resize_x(1.01);
                 },
                 {125, 95, 50, 110}},
        SizeCase{"GrowsAroundItsCentre", 200, 100, [](Part& p) { p.resize(2); }, {50, 100, 200, 100}}),
    [](const auto& row) { return row.param.name; });

TEST_F(PartTest, ConstructionReadsTheFileAndDrawsOnTop) {
    Part& first = add_part(picture("a.png", 40, 20), 100, 100);
    Part& second = add_part(picture("b.png", 40, 20), 100, 100);
    EXPECT_EQ(first.original.width, 40);
    EXPECT_EQ(first.current, (LookedPicture{first.original, Look()}));
    EXPECT_EQ(first.angle, 0);
    EXPECT_DOUBLE_EQ(first.scale_x, 0.5);
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{label, *first.id, *second.id}));
    EXPECT_TRUE(first.contains(*first.id));
    EXPECT_FALSE(first.contains(*second.id));
    EXPECT_FALSE(first.contains(label));
}

// As start-up makes its parts: the picture read moments ago is shown as it
// is, the file is not read again, and a copy made later still knows the file
// by its digest when it holds what it held.
TEST_F(PartTest, APartMadeFromAPictureJustReadTakesItsPixels) {
    const std::filesystem::path file = picture("a.png", 40, 20);
    const Picture read = read_png(file);
    // With the file gone, a constructor that tried to read it would fail here instead of passing
    // unnoticed.
    std::filesystem::remove(file);
    state.parts.push_back(std::make_unique<Part>(canvas, state.redraws, file, 100, 100, 0.5, 0.5, JustRead{read}));
    const Part& part = *state.parts.back();
    // Sharing means the very same pixel storage, which is stricter than equal pixels.
    EXPECT_TRUE(part.original.rgba.shares(read.rgba));
    EXPECT_EQ(shown(part), (Rect{90, 95, 20, 10}));

    // Stops the test on null, because the next line dereferences the digest.
    ASSERT_NE(part.original.rgba.file_digest(), nullptr);
    EXPECT_EQ(*part.original.rgba.file_digest(), *read.rgba.file_digest());

    // Puts the file back so that the second part can compare it with the digest carried by the
    // pixels it is handed.
    picture("a.png", 40, 20);
    const Part again(canvas, state.redraws, file, 200, 100, 0.5, 0.5, part.original);
    EXPECT_TRUE(again.original.rgba.shares(read.rgba));
}

// A part that keeps no resampled picture shows the same pixels, and so do
// its redraws.
TEST_F(PartTest, APartThatKeepsNoResampledPictureShowsTheSame) {
    const std::filesystem::path file = picture("a.png", 900, 700);
    const Picture read = read_png(file);
    auto part = std::make_unique<Part>(canvas, state.redraws, file, 300, 250, 0.5, 0.5, JustRead{read, false});
    const Picture made = canvas.render();
    part->rotate(90);
    const Picture turned = canvas.render();
    // The first part must leave the canvas before the second is made, or both would be in the
    // render that is compared.
    part.reset();
    const auto keeping = std::make_unique<Part>(canvas, state.redraws, file, 300, 250, 0.5, 0.5, JustRead{read, true});
    EXPECT_EQ(canvas.render(), made);
    keeping->rotate(90);
    EXPECT_EQ(canvas.render(), turned);
}

TEST_F(PartTest, ConstructionFailuresCreateNoItem) {
    EXPECT_THROW(add_part(folder / "missing.png", 0, 0), std::runtime_error);
    // One pixel at scale 0.5 truncates to a width of 0, which cannot be drawn; the flat picture
    // does the same with its height.
    EXPECT_THROW(add_part(picture("thin.png", 1, 40), 0, 0), std::runtime_error);
    EXPECT_THROW(add_part(picture("flat.png", 40, 1), 0, 0), std::runtime_error);
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{label}));
}

TEST_F(PartTest, FailureMessagesNameTheFileAndTheSize) {
    try {
        add_part(picture("thin.png", 1, 40), 0, 0);
        FAIL() << "a 1-pixel-wide picture drew";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("thin.png"), std::string::npos) << message;
        // The size named is the scaled one that failed, 1 x 40 halved and truncated, not the size
        // of the file.
        EXPECT_NE(message.find("0 x 20"), std::string::npos) << message;
    }
}

TEST_F(PartTest, RotateWrapsIntoZeroTo359) {
    Part& part = add_part(picture("p.png", 40, 20), 100, 100);
    part.rotate(-1);
    EXPECT_EQ(part.angle, 359);
    part.rotate(1);
    EXPECT_EQ(part.angle, 0);
    // Passes zero more than once: -725 + 3 * 360 = 355. A plain C++ remainder would give -5.
    part.rotate(-725);
    EXPECT_EQ(part.angle, 355);
}

TEST_F(PartTest, FactorsCompound) {
    Part& part = add_part(picture("p.png", 40, 20), 100, 100);
    part.resize(1.01);
    part.resize(1.01);
    // The factors stay unrounded doubles; only the drawn size is truncated, so small steps are not
    // lost between redraws.
    EXPECT_DOUBLE_EQ(part.scale_x, 0.5 * 1.01 * 1.01);
    part.resize_y(0.99);
    EXPECT_DOUBLE_EQ(part.scale_x, 0.5 * 1.01 * 1.01);
    EXPECT_DOUBLE_EQ(part.scale_y, 0.5 * 1.01 * 1.01 * 0.99);
}

TEST_F(PartTest, ChangesKeepThePlaceInTheStackingOrder) {
    Part& under = add_part(picture("a.png", 40, 20), 100, 100);
    Part& over = add_part(picture("b.png", 40, 20), 100, 100);
    under.move(3, 4);
    under.resize(1.5);
    under.rotate(33);
    under.tint_color({1, 2, 3, 255});
    // Redraws must update the existing item, since a newly made one would land on top of the other
    // part.
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{label, *under.id, *over.id}));
    under.send_to_back();
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{*under.id, label, *over.id}));
    under.bring_to_front();
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{label, *over.id, *under.id}));
}

// The item keeps the part's whole rectangle; its picture holds what lies on
// the canvas, and nothing once the part is wholly off it.
TEST_F(PartTest, OnlyWhatLiesOnTheCanvasIsDrawn) {
    Part& part = add_part(picture("p.png", 400, 300), 0, 0);
    EXPECT_EQ(shown(part), (Rect{-100, -75, 200, 150}));
    // The image's window is counted from the part's own top left corner. With that corner at
    // (-100, -75), the first visible pixel is (100, 75).
    EXPECT_EQ(part.tkimg->shown(), (Rect{100, 75, 100, 75}));
    part.move(1100, 640);
    EXPECT_EQ(shown(part), (Rect{1000, 565, 200, 150}));
    // Only 24 columns and 11 rows remain, because the canvas ends at 1000 + 24 = 1024 and 565 + 11
    // = 576.
    EXPECT_EQ(part.tkimg->shown(), (Rect{0, 0, 24, 11}));
    part.move(200, 0);
    EXPECT_EQ(shown(part), (Rect{1200, 565, 200, 150}));
    EXPECT_TRUE(part.tkimg->shown().empty());
    part.move(-700, -300);
    EXPECT_EQ(part.tkimg->shown(), (Rect{0, 0, 200, 150}));
}

// A turned part moved across the canvas's edge shows windows of one whole,
// whose pixels agree wherever both hold them; a new look makes another whole.
TEST_F(PartTest, WindowsOfATurnedPartShareTheirWhole) {
    Part& part = add_part(picture("p.png", 400, 300), 40, 200);
    part.rotate(30);
    // Taken by value, so that the earlier window can still be read after the move gives the part
    // another image.
    const DisplayImage first = *part.tkimg;
    part.move(-7, 3);
    const DisplayImage second = *part.tkimg;
    // The move must have produced a different picture with a different window, or the comparison
    // below would compare an image with itself.
    ASSERT_NE(second.pixels()->serial, first.pixels()->serial);
    ASSERT_NE(second.shown(), first.shown());
    EXPECT_NE(first.pixels()->whole, 0u);
    EXPECT_EQ(second.pixels()->whole, first.pixels()->whole);
    const Rect common = intersection(first.shown(), second.shown());
    // Guards against an overlap so small, or empty, that the loops would prove little or nothing.
    ASSERT_GT(common.width * common.height, 1000);
    const auto pixel = [](const DisplayImage& image, int x, int y) {
        const Rect held = image.shown();
        // The pixels hold only the window, row after row, so a position in the whole is shifted by
        // the window's corner and the row length is the window's width.
        return image.pixels()->data()[std::ptrdiff_t(y - held.top) * held.width + (x - held.left)];
    };
    for (int y = common.top; y < common.top + common.height; ++y)
        for (int x = common.left; x < common.left + common.width; ++x)
            ASSERT_EQ(pixel(first, x, y), pixel(second, x, y)) << x << ", " << y;
    part.step_brightness(1.1);
    EXPECT_NE(part.tkimg->pixels()->whole, first.pixels()->whole);
}

TEST_F(PartTest, RedrawStartsFromCurrentEveryTime) {
    Part& part = add_part(picture("p.png", 80, 60), 100, 100);
    const Picture first = part.tkimg->to_picture();
    for (int i = 0; i < 30; ++i) part.rotate(7);
    // Thirty turns of 7 degrees make 210, so this returns to zero. Had each redraw started from
    // the last one shown, the repeated resampling would have changed the pixels.
    part.rotate(-210);
    EXPECT_EQ(part.angle, 0);
    EXPECT_EQ(part.tkimg->to_picture(), first);
}

TEST_F(PartTest, BelowOnePixelTheItemKeepsItsPictureAndTheFieldsTheirValues) {
    Part& part = add_part(picture("two.png", 2, 40), 100, 100);
    const Rect before = shown(part);
    // 2 * 0.495 is 0.99, which truncates to a width of 0.
    EXPECT_THROW(part.resize_x(0.99), std::runtime_error);
    EXPECT_DOUBLE_EQ(part.scale_x, 0.5 * 0.99);
    EXPECT_EQ(shown(part), before);

    EXPECT_THROW(part.move(5, 6), std::runtime_error);
    // The position is stored although the redraw threw, and it takes effect once a redraw
    // succeeds.
    EXPECT_EQ(part.x, 105);
    EXPECT_EQ(shown(part), before);

    EXPECT_THROW(part.resize_x(1.01), std::runtime_error);  // 2 * 0.49995 still truncates to 0
    part.send_to_back();                                    // restacking needs no redraw
    EXPECT_EQ(canvas.stacking_order().front(), *part.id);

    // The scale is now about 0.50495, and twice that truncates to 1. The item appears around (105,
    // 106), the centre set by the move that failed to draw.
    part.resize_x(1.01);  // the first redraw that succeeds shows the fields as they are now
    EXPECT_EQ(shown(part), (Rect{105, 96, 1, 20}));
}

TEST_F(PartTest, OverTheSizeLimitTheRedrawFailsAndComesBack) {
    Part& part = add_part(picture("p.png", 400, 300), 100, 100);
    const Rect before = shown(part);
    // Powers of two, so that the factors come back to 0.5 exactly.
    EXPECT_THROW(part.resize(std::ldexp(1.0, 40)), std::runtime_error);
    EXPECT_EQ(shown(part), before);
    // Takes the scale from 2^39 to 2^-41, so this redraw fails for being below one pixel rather
    // than for being too large.
    EXPECT_THROW(part.resize(std::ldexp(1.0, -80)), std::runtime_error);
    EXPECT_EQ(shown(part), before);
    part.resize(std::ldexp(1.0, 40));
    EXPECT_EQ(shown(part), (Rect{0, 25, 200, 150}));
    // The turned box counts too: 1000000 x 750000 fits only unturned (and
    // costs no more than the canvas it covers).
    part.resize_x(5000);
    // Both factors are now 2500, so 400 x 300 becomes 1000000 x 750000.
    part.resize_y(5000);
    EXPECT_EQ(shown(part), (Rect{100 - 500000, 100 - 375000, 1000000, 750000}));
    // Turned by 45 degrees the box would measure about 1237437 on each side, since (1000000 +
    // 750000) * 0.7071 gives that length.
    EXPECT_THROW(part.rotate(45), std::runtime_error);
    EXPECT_EQ(shown(part).width, 1000000);
}

TEST_F(PartTest, RecreateResetsTheLookMovesAndGoesOnTop) {
    Part& part = add_part(picture("p.png", 80, 60), 100, 100);
    Part& other = add_part(picture("q.png", 80, 60), 100, 100);
    part.resize(1.2);
    part.rotate(10);
    part.tint_color({0, 255, 0, 255});
    const Rect looked = shown(part);
    // Copied out before detaching, after which the part no longer answers for this item.
    const ItemId old_id = *part.id;
    part.detach();
    EXPECT_FALSE(part.contains(old_id));

    // Position shifts by 10 both ways and the tint is dropped, but angle and scale carry over, so
    // the new rectangle has the old size.
    part.recreate();
    EXPECT_EQ(part.current, (LookedPicture{part.original, Look()}));
    EXPECT_EQ(part.x, 110);
    EXPECT_EQ(part.y, 110);
    EXPECT_EQ(part.angle, 10);
    EXPECT_DOUBLE_EQ(part.scale_x, 0.6);
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{label, *other.id, *part.id}));
    EXPECT_EQ(shown(part), (Rect{looked.left + 10, looked.top + 10, looked.width, looked.height}));
}

TEST_F(PartTest, RecreateBelowOnePixelStillDrawsThePart) {
    Part& part = add_part(picture("two.png", 2, 40), 100, 100);
    EXPECT_THROW(part.resize_x(0.99), std::runtime_error);
    part.detach();
    part.recreate();
    ASSERT_TRUE(part.id);
    // The stored scale still gives a width of 0, yet the part is drawn one pixel wide so that it
    // has an item at all.
    EXPECT_EQ(shown(part), (Rect{110, 100, 1, 20}));
    // From then on it behaves as any part below one pixel.
    EXPECT_THROW(part.move(1, 0), std::runtime_error);
    EXPECT_EQ(shown(part), (Rect{110, 100, 1, 20}));
}

TEST_F(PartTest, DestroyingAPartTakesItsItemOffTheCanvas) {
    // Owned by the test rather than by the editor's list, so that it can be destroyed at a chosen
    // moment.
    auto part = std::make_unique<Part>(canvas, state.redraws, picture("p.png", 40, 20), 100, 100);
    const ItemId id = *part->id;
    part.reset();
    EXPECT_FALSE(canvas.has_item(id));
}

}  // namespace
}  // namespace cobble::test
