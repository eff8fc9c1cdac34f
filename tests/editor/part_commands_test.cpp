#include <gtest/gtest.h>

#include "editor/part_commands.h"
#include "editor/pointer.h"
#include "editor_fixture.h"

namespace cobble::test {
namespace {

class PartCommandsTest : public EditorFixture {
protected:
    PartCommandsTest() {
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            Part& part = add_part(picture(name, 80, 60), 100 + 200 * int(state.parts.size()), 200);
            parts.push_back(&part);
        }
    }
    std::vector<Part*> parts;
};

TEST_F(PartCommandsTest, CopyTakesSizeTurnAndLookAndGoesOnTop) {
    Part& source = *parts[0];
    source.resize(1.5);
    source.rotate(20);
    source.tint_color({10, 20, 30, 255});
    state.selected = &source;
    copy_selected_part(state);

    ASSERT_EQ(state.parts.size(), 4u);
    const Part& copy = *state.parts.back();
    EXPECT_EQ(copy.filename, source.filename);
    EXPECT_EQ(copy.x, source.x + 30);
    EXPECT_EQ(copy.y, source.y + 30);
    EXPECT_DOUBLE_EQ(copy.scale_x, source.scale_x);
    EXPECT_EQ(copy.angle, 20);
    EXPECT_EQ(copy.current, source.current);
    EXPECT_EQ(canvas.stacking_order().back(), *copy.id);
    EXPECT_EQ(shown(copy).width, shown(source).width);
    EXPECT_EQ(copy.tkimg->to_picture(), source.tkimg->to_picture());
    EXPECT_EQ(state.selected, &source);
}

TEST_F(PartCommandsTest, RedrawingEveryPartGoesPastOneThatCannotBeDrawn) {
    // Fields changed without a redraw, as a new screen finds them: the
    // middle part has shrunk below one pixel.
    for (Part* part : parts) part->x += 5;
    parts[1]->scale_x = 0.001;
    const Rect middle = shown(*parts[1]);
    try {
        redraw_shown_parts(state);
        ADD_FAILURE() << "no failure passed on";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("b.png: cannot draw at 0 x 30 pixels"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(shown(*parts[0]), (Rect{85, 185, 40, 30}));
    EXPECT_EQ(shown(*parts[1]), middle);
    EXPECT_EQ(shown(*parts[2]), (Rect{485, 185, 40, 30}));
    // Deleted parts are drawn when they come back, not before.
    state.selected = parts[2];
    delete_selected_part(state);
    parts[1]->scale_x = 0.5;
    redraw_shown_parts(state);
    EXPECT_EQ(shown(*parts[1]), (Rect{285, 185, 40, 30}));
    EXPECT_FALSE(parts[2]->id);
}

TEST_F(PartCommandsTest, TwoCopiesLieTogetherAndACopyOfACopyGoesFurther) {
    state.selected = parts[1];
    copy_selected_part(state);
    copy_selected_part(state);
    ASSERT_EQ(state.parts.size(), 5u);
    const Part& first = *state.parts[3];
    const Part& second = *state.parts[4];
    EXPECT_EQ(first.x, 330);
    EXPECT_EQ(second.x, 330);
    EXPECT_EQ(second.y, 230);
    const std::vector<ItemId> order = canvas.stacking_order();
    EXPECT_EQ(order[order.size() - 2], *first.id);
    EXPECT_EQ(order.back(), *second.id);

    on_click(state, {first.x, first.y});  // picks the upper copy, at the same place
    copy_selected_part(state);
    EXPECT_EQ(state.parts.back()->x, 360);
    EXPECT_EQ(state.parts.back()->y, 260);
}

// Copies that show the same pixels hold them once: lying together, or
// anywhere the whole of them shows. One changed, or moved partly off the
// canvas, holds its own, and the others still share theirs.
TEST_F(PartCommandsTest, CopiesLyingTogetherShareTheirDisplayPicture) {
    parts[1]->rotate(30);
    state.selected = parts[1];
    for (int i = 0; i < 3; ++i) copy_selected_part(state);
    ASSERT_EQ(state.parts.size(), 6u);
    const auto held = [&](std::size_t i) { return state.parts[i]->tkimg->pixels().get(); };
    EXPECT_EQ(held(3), held(4));
    EXPECT_EQ(held(3), held(5));
    EXPECT_EQ(held(3), held(1));  // the whole of the source shows too

    const Picture together = state.parts[3]->tkimg->to_picture();
    state.parts[4]->tint_color({200, 10, 10, 255});
    state.parts[5]->move(0, 100);
    EXPECT_EQ(held(5), held(3));
    state.parts[5]->move(-320, -100);  // its left edge off the canvas
    EXPECT_NE(held(4), held(3));
    EXPECT_NE(held(5), held(3));
    EXPECT_NE(state.parts[4]->tkimg->to_picture(), together);
    EXPECT_EQ(state.parts[3]->tkimg->to_picture(), together);

    // Moved back, it shows the very pixels again.
    state.parts[5]->move(320, 0);
    EXPECT_EQ(held(5), held(3));
}

TEST_F(PartCommandsTest, CopyReadsTheFileAgain) {
    state.selected = parts[0];
    write_png(parts[0]->filename, flat_picture(40, 20, {0, 0, 255, 255}));
    copy_selected_part(state);
    const Part& copy = *state.parts.back();
    EXPECT_EQ(copy.original.width, 40);
    // It keeps its source's look and is drawn at the size of its own original.
    EXPECT_EQ(copy.current, parts[0]->current);
    EXPECT_EQ(shown(copy).width, 20);
}

TEST_F(PartCommandsTest, CopyThatCannotBeMadeChangesNothing) {
    state.selected = parts[0];
    const std::vector<ItemId> order = canvas.stacking_order();
    std::filesystem::remove(parts[0]->filename);
    EXPECT_THROW(copy_selected_part(state), std::runtime_error);
    EXPECT_EQ(state.parts.size(), 3u);
    EXPECT_EQ(canvas.stacking_order(), order);

    // A source too small to draw: the copy fails at its first redraw.
    write_png(parts[1]->filename, flat_picture(80, 60, {0, 0, 255, 255}));
    state.selected = parts[1];
    EXPECT_THROW(parts[1]->resize(0.01), std::runtime_error);
    EXPECT_THROW(copy_selected_part(state), std::runtime_error);
    EXPECT_EQ(state.parts.size(), 3u);
    EXPECT_EQ(canvas.stacking_order(), order);

    // A copy whose turn is over the limit, though its source fits unturned.
    parts[2]->resize_x(25000);  // 1000000 x 30
    parts[2]->resize_y(25000);  // 1000000 x 750000
    parts[2]->angle = 45;       // its box would be about 1237437 x 1237437
    state.selected = parts[2];
    EXPECT_THROW(copy_selected_part(state), std::runtime_error);
    EXPECT_EQ(state.parts.size(), 3u);
    EXPECT_EQ(canvas.stacking_order(), order);
}

TEST_F(PartCommandsTest, DeleteThenUndoInReverseOrder) {
    parts[0]->resize(1.2);
    parts[1]->rotate(30);
    parts[2]->tint_color({0, 0, 0, 255});
    std::vector<Rect> deleted_at;
    for (Part* part : {parts[1], parts[0], parts[2]}) {
        deleted_at.push_back(shown(*part));
        state.selected = part;
        delete_selected_part(state);
        EXPECT_EQ(state.selected, nullptr);
        EXPECT_FALSE(part->id);
    }
    EXPECT_TRUE(state.parts.empty());
    EXPECT_EQ(canvas.stacking_order(), (std::vector<ItemId>{label}));

    const std::vector<Part*> expected_order{parts[2], parts[0], parts[1]};
    for (std::size_t i = 0; i < 3; ++i) {
        undo_delete(state);
        Part& back = *state.parts.back();
        EXPECT_EQ(&back, expected_order[i]);
        EXPECT_EQ(canvas.stacking_order().back(), *back.id);
        EXPECT_EQ(back.current, (LookedPicture{back.original, Look()}));
        const Rect was = deleted_at[2 - i];
        EXPECT_EQ(shown(back), (Rect{was.left + 10, was.top + 10, was.width, was.height}));
    }
    EXPECT_EQ(parts[0]->scale_x, 0.6);
    EXPECT_EQ(parts[1]->angle, 30);
    undo_delete(state);  // nothing left to restore
    EXPECT_EQ(state.parts.size(), 3u);
    EXPECT_EQ(state.selected, nullptr);
}

TEST_F(PartCommandsTest, CopiesAndDeletionsDoNotAffectEachOther) {
    state.selected = parts[0];
    copy_selected_part(state);
    Part* copy = state.parts.back().get();
    delete_selected_part(state);
    EXPECT_TRUE(copy->id);
    EXPECT_EQ(copy->x, 130);

    state.selected = copy;
    delete_selected_part(state);
    undo_delete(state);
    undo_delete(state);
    EXPECT_EQ(state.parts.size(), 4u);
    EXPECT_EQ(parts[0]->x, 110);
    EXPECT_EQ(copy->x, 140);
}

TEST_F(PartCommandsTest, UndoOfAPartBelowOnePixelBringsItBackPickable) {
    state.selected = parts[0];
    EXPECT_THROW(parts[0]->resize_y(0.001), std::runtime_error);
    delete_selected_part(state);
    undo_delete(state);
    ASSERT_TRUE(parts[0]->id);
    EXPECT_EQ(state.parts.back().get(), parts[0]);
    EXPECT_EQ(shown(*parts[0]), (Rect{90, 210, 40, 1}));
    on_click(state, {110, 210});
    EXPECT_EQ(state.selected, parts[0]);
}

}  // namespace
}  // namespace cobble::test
