/*
 * Drives on_click and on_drag as pointer events would, using two overlapping parts and the
 * fixture's label. A press selects the part of the item found at or nearest the pointer and stores
 * pointer minus centre in state.drag_offset. Each drag then sets the selected part's centre to
 * pointer minus that offset, so a drag depends on the last press that picked a part.
 */
#include <gtest/gtest.h>

#include "editor/keys.h"
#include "editor/pointer.h"
#include "editor_fixture.h"

namespace cobble::test {
namespace {

class PointerTest : public EditorFixture {
protected:
    PointerTest() {
        // 100 x 60 shown: columns 250 .. 349, rows 170 .. 229; and 300 .. 399, 190 .. 249.
        lower = &add_part(picture("lower.png", 200, 120), 300, 200);
        // Added second, so it lies above lower where they overlap.
        upper = &add_part(picture("upper.png", 200, 120), 350, 220);
    }
    Part* lower = nullptr;
    Part* upper = nullptr;
};

TEST_F(PointerTest, PressInsideBothPicksTheUpperOneAndStoresTheOffset) {
    on_click(state, {320, 210});
    EXPECT_EQ(state.selected, upper);
    // The offset is the press minus the centre: 320 - 350 and 210 - 220.
    EXPECT_EQ(state.drag_offset, (std::array<int, 2>{-30, -10}));
    upper->send_to_back();
    on_click(state, {320, 210});
    EXPECT_EQ(state.selected, lower);
    EXPECT_EQ(state.drag_offset, (std::array<int, 2>{20, 10}));
}

TEST_F(PointerTest, PressOnTheVisiblePartOfALowerPartPicksItWithoutRaisingIt) {
    const std::vector<ItemId> order = canvas.stacking_order();
    on_click(state, {260, 175});
    EXPECT_EQ(state.selected, lower);
    on_drag(state, {265, 180});
    EXPECT_EQ(canvas.stacking_order(), order);
}

TEST_F(PointerTest, PressAwayFromEveryPicturePicksTheNearest) {
    on_click(state, {700, 500});
    EXPECT_EQ(state.selected, upper);
    // lower starts at column 250, 150 away from the press, while upper starts at column 300.
    on_click(state, {100, 190});
    EXPECT_EQ(state.selected, lower);
    EXPECT_EQ(state.drag_offset, (std::array<int, 2>{-200, -10}));
}

// The label belongs to no part, so a press that finds it changes neither selection nor offset.
TEST_F(PointerTest, PressNearestTheLabelKeepsTheSelectionAndALaterDragJumps) {
    on_click(state, {330, 215});
    ASSERT_EQ(state.selected, upper);
    const std::array<int, 2> offset = state.drag_offset;  // (-20, -5)

    on_click(state, {12, 12});
    EXPECT_EQ(state.selected, upper);
    EXPECT_EQ(state.drag_offset, offset);

    // The drag started at the label puts the part at the old offset to the pointer.
    on_drag(state, {13, 12});
    // With the offset (-20, -5) still in force, the centre lands at (33, 17).
    EXPECT_EQ(upper->x, 13 - offset[0]);
    EXPECT_EQ(upper->y, 12 - offset[1]);
}

TEST_F(PointerTest, LabelAboveSentBackPartsKeepsTheSelection) {
    on_click(state, {300, 200});
    ASSERT_EQ(state.selected, upper);
    lower->move(-250, -170);  // now covering the label: columns 0 .. 99, rows 0 .. 59
    EXPECT_EQ(canvas.find_nearest(15, 15), *lower->id);
    // Puts lower beneath the label, so the same point now finds the label first.
    lower->send_to_back();
    on_click(state, {15, 15});
    EXPECT_EQ(state.selected, upper);
    on_click(state, {90, 50});  // outside the label's text, inside the part
    EXPECT_EQ(state.selected, lower);
}

TEST_F(PointerTest, DragMovesByThePointersMovementWithNoJump) {
    on_click(state, {320, 210});
    on_drag(state, {320, 210});
    EXPECT_EQ(upper->x, 350);
    EXPECT_EQ(upper->y, 220);
    on_drag(state, {321, 215});
    on_drag(state, {400, 260});
    // The total movement from the press is (80, 50), added to the starting centre (350, 220).
    EXPECT_EQ(upper->x, 430);
    EXPECT_EQ(upper->y, 270);
    EXPECT_EQ(shown(*upper), (Rect{380, 240, 100, 60}));
}

TEST_F(PointerTest, WhereADragEndsDoesNotDependOnHowManyMotionsArrive) {
    on_click(state, {320, 210});
    for (int step = 1; step <= 50; ++step) on_drag(state, {320 + step, 210 - step});
    const int x_after_many = upper->x;
    // A new press at the moved part takes the offset afresh; it is again (-30, -10), so dragging
    // back to the first point restores the centre.
    on_click(state, {370, 160});
    on_drag(state, {320, 210});
    EXPECT_EQ(x_after_many, 400);
    EXPECT_EQ(upper->x, 350);
}

TEST_F(PointerTest, DragPastTheEdgeMovesTheCentreOffTheCanvas) {
    // Pressing exactly on the centre makes the offset zero, so the centre follows the pointer
    // itself.
    on_click(state, {350, 220});
    on_drag(state, {-40, 700});
    EXPECT_EQ(upper->x, -40);
    EXPECT_EQ(upper->y, 700);
    EXPECT_EQ(shown(*upper), (Rect{-90, 670, 100, 60}));
}

TEST_F(PointerTest, WithNothingSelectedADragDoesNothing) {
    on_drag(state, {10, 10});
    EXPECT_EQ(upper->x, 350);
    EXPECT_EQ(lower->x, 300);
    EXPECT_EQ(state.selected, nullptr);
}

TEST_F(PointerTest, DragOfAPartBelowOnePixelMovesItsCentreAndShowsItLater) {
    on_click(state, {350, 220});
    // The width falls below one pixel after 459 steps, as 100 * 0.99^459 is about 0.992; 700 is
    // only an upper bound.
    for (int i = 0; i < 700; ++i) {
        try {
            upper->resize_x(0.99);
        } catch (const std::runtime_error&) {
            break;
        }
    }
    const Rect before = shown(*upper);
    EXPECT_THROW(on_drag(state, {360, 230}), std::runtime_error);
    // The centre is stored before the redraw fails, so the drag is not lost.
    EXPECT_EQ(upper->x, 360);
    EXPECT_EQ(shown(*upper), before);
    // Doubling gives about 1.98, which truncates to one column, and this redraw succeeds at the
    // dragged centre.
    upper->resize_x(2);
    EXPECT_EQ(shown(*upper).left, 360 - shown(*upper).width / 2);
}

}  // namespace
}  // namespace cobble::test
