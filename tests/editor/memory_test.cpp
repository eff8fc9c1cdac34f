// Pictures shared between parts, and actions refused for memory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/keys.h"
#include "editor/part_commands.h"
#include "editor_fixture.h"
#include "picture/looks.h"
#include "pixels/memory_budget.h"
#include "png/png_file.h"

namespace cobble::test {
namespace {

class SharedPictures : public EditorFixture {
protected:
    SharedPictures() : source(add_part(write_detailed("cat.png", 1), 200, 200)) { state.selected = &source; }

    std::filesystem::path write_detailed(const std::string& name, std::uint32_t seed) {
        write_png(folder / name, detailed_picture(120, 90, seed));
        return folder / name;
    }

    Part& copy_of_source() {
        copy_selected_part(state);
        return *state.parts.back();
    }

    Part& source;
};

TEST_F(SharedPictures, CopyOfAnUnchangedFileSharesItsPixels) {
    EXPECT_TRUE(source.current.pixels.rgba.shares(source.original.rgba));
    const Part& copy = copy_of_source();
    EXPECT_TRUE(copy.original.rgba.shares(source.original.rgba));
    EXPECT_TRUE(copy.current.pixels.rgba.shares(source.current.pixels.rgba));
}

// A copy of a looked part takes the look as data beside the same pixels, and
// shows what its source shows.
TEST_F(SharedPictures, CopyOfALookedPartSharesItsPixelsAndTakesItsLook) {
    on_key(state, {"3", "3", 0});
    on_key(state, {"b", "b", 0});
    on_key(state, {"v", "v", 0});
    on_key(state, {"v", "v", 0});
    Part& copy = copy_of_source();
    EXPECT_TRUE(copy.current.pixels.rgba.shares(source.original.rgba));
    EXPECT_EQ(copy.current.look, source.current.look);
    EXPECT_FALSE(copy.current.look.identity());
    EXPECT_EQ(copy.tkimg->to_picture().width, source.tkimg->to_picture().width);
    state.selected = &copy;
    on_key(state, {"Left", "", 0});
    on_key(state, {"Right", "", 0});
    EXPECT_EQ(copy.tkimg->to_picture(), source.tkimg->to_picture());
}

TEST_F(SharedPictures, CopyOfAChangedFileHoldsTheNewPixels) {
    write_detailed("cat.png", 2);  // same size, other pixels
    const Part& copy = copy_of_source();
    EXPECT_FALSE(copy.original.rgba.shares(source.original.rgba));
    EXPECT_EQ(copy.original, read_png(source.filename));
    EXPECT_NE(copy.original, source.original);
    // The copy takes its source's look, as always.
    EXPECT_TRUE(copy.current.pixels.rgba.shares(source.current.pixels.rgba));
}

TEST_F(SharedPictures, LookOnOnePartNeverShowsOnAnother) {
    Part& copy = copy_of_source();
    const LookedPicture look_of_copy = copy.current;
    const Picture shown_by_copy = copy.tkimg->to_picture();
    on_key(state, {"1", "1", 0});  // fills the source, the selected part
    on_key(state, {"b", "b", 0});
    EXPECT_NE(written_out(source.current), source.original);
    EXPECT_EQ(copy.current, look_of_copy);
    EXPECT_EQ(copy.tkimg->to_picture(), shown_by_copy);
    EXPECT_EQ(copy.original, read_png(copy.filename));

    state.selected = &copy;
    const LookedPicture look_of_source = source.current;
    on_key(state, {"v", "v", 0});
    EXPECT_EQ(source.current, look_of_source);
    EXPECT_EQ(source.original, read_png(source.filename));
}

// A copy that shows the very pixels of its source holds no display
// picture of its own, and so is made with no memory to spare.
TEST_F(SharedPictures, CopyShowingTheSamePixelsNeedsNoRoom) {
    const MemoryBudgetForTests no_room(0);
    const Part& copy = copy_of_source();
    EXPECT_EQ(copy.tkimg->pixels(), source.tkimg->pixels());
    EXPECT_EQ(check_invariants(), "");
}

TEST_F(SharedPictures, UndoBringsBackTheOriginalLook) {
    const Picture first_shown = source.tkimg->to_picture();
    on_key(state, {"w", "w", 0});
    on_key(state, {"b", "b", 0});
    delete_selected_part(state);
    undo_delete(state);
    EXPECT_EQ(source.current, (LookedPicture{source.original, Look()}));
    EXPECT_EQ(source.tkimg->to_picture(), first_shown);
}

// A look takes no memory of the part's size: with room for its display
// picture and less than its own pixels (a 2000 x 1500 part: 11.4 MiB), every
// fill and step is drawn, from the pixels as read.
TEST_F(EditorFixture, LooksOfAPartLargerThanTheRoomAllShow) {
    Part& part = add_part(picture("large.png", 2000, 1500, {40, 120, 200, 255}), 512, 288);
    state.selected = &part;
    const MemoryBudgetForTests room(4 << 20);
    const struct {
        KeyEvent key;
        Color shown;
    } presses[] = {
        {{"b", "b", 0}, {36, 108, 180, 255}},
        {{"1", "1", 0}, {177, 53, 70, 255}},
        {{"v", "v", 0}, {194, 58, 77, 255}},
        {{"b", "b", 0}, {174, 52, 69, 255}},
    };
    for (const auto& press : presses) {
        on_key(state, press.key);
        EXPECT_EQ(color_at(part.tkimg->to_picture(), 100, 100), press.shown) << press.key.keysym;
        EXPECT_TRUE(part.current.pixels.rgba.shares(part.original.rgba)) << press.key.keysym;
    }
    EXPECT_EQ(check_invariants(), "");
}

// Every action that allocates, refused for memory: the editor does not
// change, says which file and which action, and goes on.
struct Refusal {
    const char* name;
    KeyEvent key;
    const char* action;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

const Refusal refusals[] = {
    {"Copy", {"c", "c", 0}, "copy"},
    {"Fill", {"3", "3", 0}, "fill"},
    {"Darker", {"b", "b", 0}, "change the brightness"},
    {"Brighter", {"v", "v", 0}, "change the brightness"},
    {"Scale", {"plus", "+", 0}, "scale"},
    {"Turn", {"r", "r", 0}, "turn"},
};

class OutOfMemoryTest : public EditorFixture, public ::testing::WithParamInterface<Refusal> {
protected:
    OutOfMemoryTest() {
        // The selected part lies near the bottom edge, so that its copy, 30
        // pixels lower, shows pixels of its own and needs memory for them.
        int x = 150;
        for (const char* name : {"p0.png", "p1.png", "p2.png"}) {
            add_part(picture(name, 200, 150), x, x == 150 ? 530 : 250);
            x += 250;
        }
        state.selected = state.parts[1].get();
        delete_selected_part(state);
        state.selected = state.parts[0].get();
    }

    // What a refused action must leave as it was.
    struct Snapshot {
        std::vector<const Part*> parts;
        std::vector<const Part*> deleted;
        std::vector<LookedPicture> looks;
        Picture canvas;

        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    Snapshot snapshot() const {
        Snapshot s;
        for (const auto& part : state.parts) {
            s.parts.push_back(part.get());
            s.looks.push_back(part->current);
        }
        for (const auto& part : state.deleted_parts) s.deleted.push_back(part.get());
        s.canvas = canvas.render();
        return s;
    }

    // The editor's invariants hold, and it is as it was at `before`: the same
    // parts, their looks in the same buffers, the same canvas.
    void expect_as(const Snapshot& before) const {
        EXPECT_EQ(check_invariants(), "");
        const Snapshot after = snapshot();
        EXPECT_EQ(after.parts, before.parts);
        EXPECT_EQ(after.deleted, before.deleted);
        for (std::size_t i = 0; i < before.looks.size(); ++i)
            EXPECT_TRUE(after.looks[i].pixels.rgba.shares(before.looks[i].pixels.rgba)) << "look of part " << i;
        EXPECT_EQ(after.canvas, before.canvas);
    }
};

TEST_P(OutOfMemoryTest, ActionIsRefusedCleanlyAndNamed) {
    const Refusal& refusal = GetParam();
    const std::string file = state.parts[0]->filename.string();
    const Snapshot before = snapshot();
    try {
        const MemoryBudgetForTests no_room(0);
        on_key(state, refusal.key);
        FAIL() << "the action did not run short";
    } catch (const OutOfMemory& e) {
        const std::string message = e.what();
        std::string named = file + ": cannot ";
        EXPECT_TRUE(message.starts_with(named.append(refusal.action).append(": "))) << message;
        EXPECT_NE(message.find(" needs "), std::string::npos) << message;
    }
    expect_as(before);
    // With room again the same key works.
    on_key(state, refusal.key);
    EXPECT_EQ(check_invariants(), "");
    EXPECT_NE(snapshot(), before);
}

// An allocation that fails where the budget would have refused it: the
// action fails with its file named, and the editor stays as it was.
TEST_P(OutOfMemoryTest, FailedAllocationLeavesTheEditorAsItWas) {
    const Refusal& refusal = GetParam();
    const std::string file = state.parts[0]->filename.string();
    const Snapshot before = snapshot();
    std::string message;
    try {
        const MemoryBudgetForTests failing(0, true);
        on_key(state, refusal.key);
    } catch (const OutOfMemory& e) {
        message = e.what();
    }
    std::string named = file + ": cannot ";
    EXPECT_EQ(message, named.append(refusal.action).append(": out of memory"));
    expect_as(before);
}

INSTANTIATE_TEST_SUITE_P(Memory, OutOfMemoryTest, ::testing::ValuesIn(refusals),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace cobble::test
