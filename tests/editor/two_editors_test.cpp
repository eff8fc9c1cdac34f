// Two editors side by side, each with its canvas, its state and so its redraw
// service: what one merges, keeps or shares, the other never sees.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "editor/part_commands.h"
#include "editor_fixture.h"
#include "picture/looks.h"
#include "picture/merged_redraws.h"

namespace cobble::test {
namespace {

// The fixture's editor is A; B is a second one beside it.
class TwoEditorsTest : public EditorFixture {
protected:
    TwoEditorsTest() { create_version_label(other_canvas); }

    Part& add_to_other(const std::filesystem::path& file, int x, int y, const Picture& likely = Picture()) {
        other.parts.push_back(std::make_unique<Part>(other_canvas, other.redraws, file, x, y, 0.5, 0.5, likely));
        return *other.parts.back();
    }

    Canvas other_canvas{background};
    EditorState other{other_canvas};
};

TEST_F(TwoEditorsTest, EachFlushDrawsOnlyItsOwnEditorsWaitingRedraws) {
    Part& a = add_part(picture("a.png", 40, 40), 300, 200);
    Part& b = add_to_other(picture("b.png", 40, 40), 300, 200);
    const Rect before = shown(a);
    const Rect moved{before.left + 10, before.top, before.width, before.height};

    const MergedRedraws merged(state.redraws);
    a.move(10, 0);
    // B does not merge while A does: its redraw is drawn at once.
    b.move(10, 0);
    EXPECT_EQ(other_canvas.bounds(*b.id), moved);
    EXPECT_EQ(shown(a), before);

    other.redraws.flush();
    EXPECT_EQ(shown(a), before);
    state.redraws.flush();
    EXPECT_EQ(shown(a), moved);
}

TEST_F(TwoEditorsTest, EachFlushDrawsOnlyItsOwnEditorsLooks) {
    Part& a = add_part(picture("a.png", 40, 40), 300, 200);
    add_to_other(picture("b.png", 40, 40), 300, 200);
    const Picture before = a.tkimg->to_picture();
    const MergedRedraws merged(state.redraws);
    a.step_brightness(0.9);
    a.step_brightness(0.9);
    EXPECT_EQ(written_out(a.current), adjust_brightness(adjust_brightness(a.original, 0.9), 0.9));

    other.redraws.flush();
    EXPECT_EQ(a.tkimg->to_picture(), before);
    state.redraws.flush();
    EXPECT_NE(a.tkimg->to_picture(), before);
}

// A's kept resampled picture stays A's through B's redraws, of other pixels
// and of the very same ones: B keeps its own.
TEST_F(TwoEditorsTest, EachKeepsItsOwnResampledPicture) {
    ASSERT_EQ(canvas.device_pixel_ratio(), 1.0);
    Part& a = add_part(picture("a.png", 40, 40), 300, 200);
    const KeptPicture& kept = state.redraws.kept();
    ASSERT_TRUE(kept.holds(a.original, Look(), {20, 20}, {0, 0, 20, 20}));
    const std::uint32_t* const pixels = kept.pixels();

    Part& same = add_to_other(a.filename, 100, 100, a.original);
    ASSERT_TRUE(same.current.pixels.rgba.shares(a.current.pixels.rgba));
    EXPECT_TRUE(other.redraws.kept().holds(same.original, Look(), {20, 20}, {0, 0, 20, 20}));
    EXPECT_NE(other.redraws.kept().pixels(), pixels);
    Part& b = add_to_other(picture("b.png", 60, 30), 300, 200);
    b.rotate(5);
    b.move(3, 0);
    EXPECT_TRUE(other.redraws.kept().holds(b.original, Look(), {30, 15}, {0, 0, 30, 15}));

    EXPECT_EQ(kept.pixels(), pixels);
    EXPECT_TRUE(kept.holds(a.original, Look(), {20, 20}, {0, 0, 20, 20}));
}

// Copies in A lying together share a display picture; a part in B drawn from
// the same pixels, at the same size and place, holds its own.
TEST_F(TwoEditorsTest, DisplayPicturesAreSharedWithinAnEditorOnly) {
    Part& a = add_part(picture("a.png", 40, 40), 300, 200);
    a.rotate(30);
    state.selected = &a;
    copy_selected_part(state);
    const Part& copy = *state.parts.back();
    EXPECT_EQ(copy.tkimg->pixels(), a.tkimg->pixels());

    Part& b = add_to_other(a.filename, 300, 200, a.original);
    b.rotate(30);
    ASSERT_TRUE(b.current.pixels.rgba.shares(a.current.pixels.rgba));
    EXPECT_EQ(b.tkimg->to_picture(), a.tkimg->to_picture());
    EXPECT_NE(b.tkimg->pixels(), a.tkimg->pixels());
}

}  // namespace
}  // namespace cobble::test
