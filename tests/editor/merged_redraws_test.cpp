#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/event_boundary.h"
#include "editor/keys.h"
#include "editor/pointer.h"
#include "editor_fixture.h"
#include "picture/looks.h"
#include "picture/merged_redraws.h"
#include "picture/palette.h"

namespace cobble::test {
namespace {

// One input: a key by its symbol and character (Control with "^z"), or a
// press of the mouse at "@x,y".
KeyEvent key_of(const std::string& word) {
    if (word == "^z") return {"z", "\x1a", control_mask};
    if (word.size() == 1) return {word, word, 0};
    return {word, "", 0};
}

// An editor of its own, on its own canvas, with the same parts.
struct Session {
    Canvas canvas{background};
    EditorState state{canvas};

    explicit Session(const std::vector<std::filesystem::path>& files) {
        create_version_label(canvas);
        int x = 300;
        for (const auto& file : files) {
            state.parts.push_back(std::make_unique<Part>(canvas, state.redraws, file, x, 200));
            x += 60;
        }
        state.selected = state.parts.front().get();
    }

    void input(const std::string& word) {
        if (word[0] == '@') {
            const int comma = int(word.find(','));
            const PointerEvent at{std::stoi(word.substr(1, comma - 1)), std::stoi(word.substr(comma + 1))};
            run_handler([&] { on_click(state, at); });
        } else {
            run_handler([&] { on_key(state, key_of(word)); });
        }
    }

    // Every input, each drawn at once; the lines written to standard error.
    std::string one_at_a_time(const std::vector<std::string>& inputs) {
        ::testing::internal::CaptureStderr();
        for (const std::string& word : inputs) input(word);
        return ::testing::internal::GetCapturedStderr();
    }

    // Every input with redraws merged, then the one flush the event loop
    // makes when it has handled them.
    std::string all_at_once(const std::vector<std::string>& inputs) {
        const MergedRedraws merged(state.redraws);
        ::testing::internal::CaptureStderr();
        for (const std::string& word : inputs) input(word);
        run_handler([this] { state.redraws.flush(); });
        return ::testing::internal::GetCapturedStderr();
    }

    // Everything the user can see or that later input reads.
    std::string fields() const {
        std::ostringstream out;
        for (const auto* list : {&state.parts, &state.deleted_parts}) {
            for (const auto& part : *list) {
                out << part->filename.filename() << " at " << part->x << ", " << part->y << " scale " << part->scale_x
                    << " x " << part->scale_y << " angle " << part->angle << " original look "
                    << (part->current == LookedPicture{part->original, Look()}) << " item "
                    << (part->id ? canvas.bounds(*part->id).left : -9999) << ", "
                    << (part->id ? canvas.bounds(*part->id).top : -9999) << " "
                    << (part->id ? canvas.bounds(*part->id).width : -1) << " x "
                    << (part->id ? canvas.bounds(*part->id).height : -1) << "\n";
            }
            out << "--\n";
        }
        out << "selected " << (state.selected ? state.selected->filename.filename().string() : "none") << "\n";
        return out.str();
    }
};

std::vector<std::string> then(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct Sequence {
    std::string name;
    std::vector<std::string> inputs;
    long failing;  // presses whose redraw fails, each a line on standard error
};

void PrintTo(const Sequence& sequence, std::ostream* out) { *out << sequence.name; }

class MergedRedrawsTest : public EditorFixture, public ::testing::WithParamInterface<Sequence> {};

// The same input, drawn press by press and merged into one redraw: the same
// canvas, fields, looks and lines on standard error. The first part is 2
// pixels wide, so that one "X" takes it below one pixel, where its redraws
// fail, and two "x" bring it back.
TEST_P(MergedRedrawsTest, ShowAndWriteWhatPressByPressDoes) {
    const std::vector<std::filesystem::path> files{picture("narrow.png", 2, 40, {200, 40, 40, 255}),
                                                   picture("wide.png", 40, 30, {20, 140, 40, 200})};
    Session pressed(files);
    Session merged(files);
    const std::string pressed_errors = pressed.one_at_a_time(GetParam().inputs);
    const std::string merged_errors = merged.all_at_once(GetParam().inputs);
    EXPECT_EQ(merged_errors, pressed_errors);
    EXPECT_EQ(std::count(pressed_errors.begin(), pressed_errors.end(), '\n'), GetParam().failing) << pressed_errors;
    EXPECT_EQ(merged.fields(), pressed.fields());
    for (std::size_t i = 0; i < pressed.state.parts.size(); ++i) {
        EXPECT_EQ(merged.state.parts[i]->current, pressed.state.parts[i]->current) << "look of part " << i;
    }
    EXPECT_EQ(merged.canvas.render(), pressed.canvas.render());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, MergedRedrawsTest,
    ::testing::Values(
        Sequence{"MovesAndTurns", {"Right", "Right", "Up", "r", "r", "R", "Down", "Left"}, 0},
        Sequence{"BelowOnePixelAndBack", {"Right", "X", "Left", "Left", "x", "x", "Up"}, 4},
        // The last redraw that would succeed is that of "r": the moves and the
        // look after it are in the fields but not on the canvas.
        Sequence{"EndsBelowOnePixel", {"Right", "r", "X", "Left", "b", "Down"}, 4},
        Sequence{"LooksBelowOnePixelShowLater", {"X", "b", "1", "v", "x", "x"}, 5},
        Sequence{"Looks", {"b", "b", "v", "1", "b", "w", "v"}, 0},
        // Queued looks wait for the flush; a copy, a move, a deletion and an
        // undo between them see and keep each look as it was at their press.
        Sequence{
            "LooksAroundCopiesAndMoves", {"b", "v", "v", "c", "b", "Right", "1", "b", "Delete", "^z", "v", "b"}, 0},
        Sequence{"LooksOfADeletedPart", {"b", "b", "1", "v", "Delete", "^z", "^z"}, 0},
        // A look whose redraw fails while one waits shows the look before it.
        Sequence{"LooksAcrossBelowOnePixel", {"b", "v", "X", "b", "2", "v", "x", "x", "b"}, 5},
        // The canvas keeps the look of "v", which waited when "X" came.
        Sequence{"EndsBelowOnePixelAfterAWaitingLook", {"b", "v", "X", "b", "1"}, 3},
        Sequence{"ScalesBothWays", {"+", "+", "y", "Y", "-", "r", "-", "x"}, 1},
        // A press picks by the rectangles the keys before it leave: the narrow
        // part has moved next to the press, which is nearer the wide part's
        // rectangle than where the narrow one was drawn before.
        Sequence{"PressAfterKeys", then(std::vector<std::string>(40, "Right"), {"@342,200", "Left", "@300,200", "r"}),
                 0},
        Sequence{"CopyDeleteUndo", {"Right", "c", "Up", "Delete", "Right", "^z", "@330,230", "Left", "r"}, 0},
        Sequence{"FailingPressThenPick", {"X", "Right", "@301,200", "x", "x", "Up"}, 3}),
    [](const auto& row) { return row.param.name; });

// Merged input changes the fields at once and draws nothing until the flush.
TEST_F(MergedRedrawsTest, NothingIsDrawnUntilTheFlush) {
    Session session({picture("p.png", 40, 40)});
    Part& part = *session.state.parts.front();
    const Rect before = session.canvas.bounds(*part.id);
    const MergedRedraws merged(session.state.redraws);
    session.input("Right");
    session.input("Right");
    session.input("r");
    EXPECT_EQ(part.x, 302);
    EXPECT_EQ(part.angle, 1);
    EXPECT_EQ(session.canvas.bounds(*part.id), before);
    session.state.redraws.flush();
    EXPECT_EQ(session.canvas.bounds(*part.id), (Rect{291, 189, 22, 22}));
}

// A copy is drawn at its press, merging or not, with its source's turn and
// look as they stand, waiting ones included: before the flush it shows what
// it shows press by press.
TEST_F(MergedRedrawsTest, ACopyIsDrawnAtOnceAsItsSourceStands) {
    const std::vector<std::filesystem::path> files{picture("p.png", 40, 30)};
    const std::vector<std::string> inputs{"r", "r", "b", "v", "+", "c"};
    Session pressed(files);
    Session merged(files);
    pressed.one_at_a_time(inputs);
    const MergedRedraws merging(merged.state.redraws);
    for (const std::string& word : inputs) merged.input(word);
    const Part& copy = *merged.state.parts.back();
    const Part& want = *pressed.state.parts.back();
    ASSERT_EQ(merged.state.parts.size(), 2u);
    EXPECT_EQ(merged.canvas.bounds(*copy.id), pressed.canvas.bounds(*want.id));
    EXPECT_EQ(copy.tkimg->to_picture(), want.tkimg->to_picture());
    EXPECT_EQ(copy.current, want.current);
}

// A part taken off the canvas takes its waiting redraw with it: the flush
// draws nothing of it, and it comes back drawn at once in its original look.
TEST_F(MergedRedrawsTest, ADetachedPartDrawsNothingAtTheFlush) {
    Session session({picture("p.png", 40, 40), picture("q.png", 40, 40)});
    Part& part = *session.state.parts.front();
    const MergedRedraws merged(session.state.redraws);
    session.input("Right");
    session.input("b");
    session.input("b");
    const LookedPicture looked = part.current;
    part.detach();
    EXPECT_FALSE(part.id);
    session.state.redraws.flush();
    EXPECT_FALSE(part.id);
    EXPECT_EQ(session.canvas.stacking_order().size(), 2u);  // the label and the other part
    EXPECT_EQ(part.current, looked);

    part.recreate();
    EXPECT_EQ(part.current, (LookedPicture{part.original, Look()}));
    EXPECT_EQ(session.canvas.bounds(*part.id), (Rect{301, 200, 20, 20}));
    EXPECT_EQ(session.canvas.stacking_order().back(), *part.id);
}

// Held look keys, merged or press by press, write no pixels: the part's
// current picture stays its original's, and the look is the presses'.
TEST_F(MergedRedrawsTest, LooksWriteNoPixels) {
    Session session({picture("p.png", 40, 40)});
    Part& part = *session.state.parts.front();
    const MergedRedraws merged(session.state.redraws);
    for (const std::string key : {"b", "b", "v", "1", "b"}) {
        session.input(key);
        EXPECT_TRUE(part.current.pixels.rgba.shares(part.original.rgba)) << key;
    }
    session.state.redraws.flush();
    EXPECT_TRUE(part.current.pixels.rgba.shares(part.original.rgba));
    EXPECT_EQ(written_out(part.current), adjust_brightness(fill_silhouette(part.original, *palette_color('1')), 0.9));
}

}  // namespace
}  // namespace cobble::test
