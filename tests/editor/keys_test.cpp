/*
 * Checks keyboard handling in two halves: `on_key`, which applies a key event to the editor state,
 * and `key_event`, which turns a toolkit key press into that event. The table tests send one key
 * to a selected part in the middle of a stack and compare a whole snapshot, so an unwanted side
 * effect fails as surely as a missing effect. The `KeysTest` cases cover what one key press cannot
 * show: no selection, deletion followed by undo, and the palette keys in turn. The translation
 * tests need no editor and run one table with X11's native fields and one without.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <string>

#include "canvas/input.h"
#include "editor/keys.h"
#include "editor_fixture.h"
#include "picture/looks.h"
#include "picture/palette.h"

namespace cobble::test {
namespace {

// What a key may change: the selected part's fields and place in the
// stacking order, and the number of shown and deleted parts.
struct Outcome {
    // These defaults are the state before the key, so they must match the middle part that
    // `KeyTableTest` adds at 300, 200. A row whose outcome is plain `Outcome{}` therefore says
    // that the key does nothing.
    int x = 300;
    int y = 200;
    double scale_x = 0.5;
    double scale_y = 0.5;
    int angle = 0;
    int stack_place = 2;  // label, body, this part, top part
    std::size_t shown = 3;
    std::size_t deleted = 0;
    bool selected = true;
    std::uint8_t first_red = 200;  // red channel of the selected part's current look
};

// One table row. The name becomes the end of the test's name, so GoogleTest needs it to be unique
// and made of letters and digits.
struct KeyCase {
    std::string name;
    KeyEvent key;
    Outcome outcome;
};

// Starts from the untouched state and applies the row's changes. A row lists only what differs,
// and the fields it leaves out are still checked as unchanged.
Outcome with(std::function<void(Outcome&)> change) {
    Outcome o;
    change(o);
    return o;
}

// Puts the selected part between two others, so that sending it to the back and bringing it to the
// front both change its place.
class KeyTableTest : public EditorFixture, public ::testing::WithParamInterface<KeyCase> {
protected:
    KeyTableTest() {
        add_part(picture("bottom.png", 40, 40), 100, 100);
        state.selected = &add_part(picture("p.png", 40, 40), 300, 200);
        add_part(picture("top.png", 40, 40), 500, 300);
    }

    // Takes the snapshot from the selected part or, once a key has cleared the selection, from the
    // last deleted one. With no selection there must be a deleted part, since `back()` on an empty
    // container is undefined.
    Outcome observe() const {
        Outcome o;
        const Part* part = state.selected;
        o.shown = state.parts.size();
        o.deleted = state.deleted_parts.size();
        o.selected = part != nullptr;
        if (!part) part = state.deleted_parts.back().get();
        o.x = part->x;
        o.y = part->y;
        o.scale_x = part->scale_x;
        o.scale_y = part->scale_y;
        o.angle = part->angle;
        o.first_red = written_out(part->current).rgba[0];
        const std::vector<ItemId> order = canvas.stacking_order();
        // A part without a canvas item reports -1. An id that is set but absent from the order
        // would give the order's length instead, so the two states stay distinct.
        o.stack_place = part->id ? int(std::find(order.begin(), order.end(), *part->id) - order.begin()) : -1;
        return o;
    }
};

TEST_P(KeyTableTest, Key) {
    on_key(state, GetParam().key);
    const Outcome want = GetParam().outcome;
    const Outcome got = observe();
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_DOUBLE_EQ(got.scale_x, want.scale_x);
    EXPECT_DOUBLE_EQ(got.scale_y, want.scale_y);
    EXPECT_EQ(got.angle, want.angle);
    EXPECT_EQ(got.stack_place, want.stack_place);
    EXPECT_EQ(got.shown, want.shown);
    EXPECT_EQ(got.deleted, want.deleted);
    EXPECT_EQ(got.selected, want.selected);
    EXPECT_EQ(got.first_red, want.first_red);
}

// Case is judged by the key's name, not by the Shift bit: Caps Lock alone turns x into X, which
// shrinks from 0.5 to 0.495, while Caps Lock with Shift gives x again and grows to 0.505. One turn
// back from angle 0 wraps to 359. Darker and brighter move red 200 by a tenth, to 180 and 220.
// Copy expects the selected part to keep its position and its place in the stack.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTableTest,
    ::testing::Values(
        KeyCase{"Up", {"Up", "", 0}, with([](Outcome& o) { o.y = 199; })},
        KeyCase{"Down", {"Down", "", 0}, with([](Outcome& o) { o.y = 201; })},
        KeyCase{"Left", {"Left", "", 0}, with([](Outcome& o) { o.x = 299; })},
        KeyCase{"Right", {"Right", "", 0}, with([](Outcome& o) { o.x = 301; })},
        KeyCase{"ControlRight", {"Right", "", control_mask}, with([](Outcome& o) { o.x = 301; })},
        KeyCase{"Plus", {"plus", "+", shift_mask}, with([](Outcome& o) { o.scale_x = o.scale_y = 0.505; })},
        KeyCase{"KeypadPlus", {"KP_Add", "+", 0}, with([](Outcome& o) { o.scale_x = o.scale_y = 0.505; })},
        KeyCase{"Minus", {"minus", "-", 0}, with([](Outcome& o) { o.scale_x = o.scale_y = 0.495; })},
        KeyCase{"x", {"x", "x", 0}, with([](Outcome& o) { o.scale_x = 0.505; })},
        KeyCase{"ShiftX", {"X", "X", shift_mask}, with([](Outcome& o) { o.scale_x = 0.495; })},
        KeyCase{"CapsLockX", {"X", "X", lock_mask}, with([](Outcome& o) { o.scale_x = 0.495; })},
        KeyCase{"CapsLockShiftX", {"x", "x", lock_mask | shift_mask}, with([](Outcome& o) { o.scale_x = 0.505; })},
        KeyCase{"y", {"y", "y", 0}, with([](Outcome& o) { o.scale_y = 0.505; })},
        KeyCase{"ShiftY", {"Y", "Y", shift_mask}, with([](Outcome& o) { o.scale_y = 0.495; })},
        KeyCase{"r", {"r", "r", 0}, with([](Outcome& o) { o.angle = 1; })},
        KeyCase{"ShiftR", {"R", "R", shift_mask}, with([](Outcome& o) { o.angle = 359; })},
        KeyCase{"SendToBack", {"bracketleft", "[", 0}, with([](Outcome& o) { o.stack_place = 0; })},
        KeyCase{"BringToFront", {"bracketright", "]", 0}, with([](Outcome& o) { o.stack_place = 3; })},
        KeyCase{"Copy", {"c", "c", 0}, with([](Outcome& o) { o.shown = 4; })},
        KeyCase{"ControlCDoesNotCopy", {"c", "\x03", control_mask}, Outcome{}},
        KeyCase{"CapsLockCDoesNotCopy", {"C", "C", lock_mask}, Outcome{}},
        KeyCase{"Delete", {"Delete", "\x7f", 0}, with([](Outcome& o) {
                    // The part moves from the shown list to the deleted one and loses its canvas
                    // item. Position, scale and angle stay at their defaults here, so a deleted
                    // part must keep them.
                    o.shown = 2;
                    o.deleted = 1;
                    o.selected = false;
                    o.stack_place = -1;
                })},
        KeyCase{"ControlDelete", {"Delete", "\x7f", control_mask}, with([](Outcome& o) {
                    // Same outcome as without Control: the modifier does not block this key,
                    // though it does block copying with c.
                    o.shown = 2;
                    o.deleted = 1;
                    o.selected = false;
                    o.stack_place = -1;
                })},
        KeyCase{"BackspaceDoesNotDelete", {"BackSpace", "\x08", 0}, Outcome{}},
        KeyCase{"ZWithoutControl", {"z", "z", 0}, Outcome{}},
        KeyCase{"ControlShiftZ", {"Z", "\x1a", control_mask | shift_mask}, Outcome{}},
        KeyCase{"ControlZWithNothingDeleted", {"z", "\x1a", control_mask}, Outcome{}},
        KeyCase{"ShiftAlone", {"Shift_L", "", 0}, Outcome{}},
        KeyCase{"Darker", {"b", "b", 0}, with([](Outcome& o) { o.first_red = 180; })},
        KeyCase{"Brighter", {"v", "v", 0}, with([](Outcome& o) { o.first_red = 220; })},
        KeyCase{"CapsLockBDoesNothing", {"B", "B", lock_mask}, Outcome{}},
        KeyCase{"FillOne", {"1", "1", 0}, with([](Outcome& o) { o.first_red = 177; })},
        KeyCase{"FillBlack", {"q", "q", 0}, with([](Outcome& o) { o.first_red = 0; })},
        KeyCase{"FillGrey", {"e", "e", 0}, with([](Outcome& o) { o.first_red = 128; })},
        KeyCase{"CapsLockWDoesNothing", {"W", "W", lock_mask}, Outcome{}}),
    [](const auto& row) { return row.param.name; });

// Starts without parts of its own, unlike the table fixture, so each test's counts cover only the
// parts it adds.
class KeysTest : public EditorFixture {};

TEST_F(KeysTest, WithNothingSelectedOnlyTheUndoChordActs) {
    Part& part = add_part(picture("p.png", 40, 40), 300, 200);
    // One key from each kind of action: move, scale, turn, copy, delete and fill. The checks after
    // the loop look for a trace of each.
    for (const KeyEvent& key : std::vector<KeyEvent>{
             {"Up", "", 0}, {"plus", "+", 1}, {"r", "r", 0}, {"c", "c", 0}, {"Delete", "\x7f", 0}, {"1", "1", 0}})
        on_key(state, key);
    EXPECT_EQ(part.y, 200);
    EXPECT_EQ(part.angle, 0);
    EXPECT_EQ(state.parts.size(), 1u);
    // Compares against the original picture with a default look, which shows that the fill key
    // left no trace.
    EXPECT_EQ(part.current, (LookedPicture{part.original, Look()}));

    state.selected = &part;
    on_key(state, {"Delete", "\x7f", 0});
    // Stops here if the deletion did not clear the selection, because the undo below must run with
    // nothing selected.
    ASSERT_EQ(state.selected, nullptr);
    on_key(state, {"z", "\x1a", control_mask});
    EXPECT_EQ(state.parts.size(), 1u);
    // Undo brings the part back without selecting it.
    EXPECT_EQ(state.selected, nullptr);
}

TEST_F(KeysTest, UndoChordComesBeforeTheTableAndKeepsTheSelection) {
    Part& kept = add_part(picture("p.png", 40, 40), 300, 200);
    state.selected = &add_part(picture("q.png", 40, 40), 100, 100);
    on_key(state, {"Delete", "\x7f", 0});
    // Selects the surviving part, so that the chord is pressed while table keys also have a part
    // to act on.
    state.selected = &kept;
    // With Caps Lock on, X names the key "Z": not the undo chord.
    on_key(state, {"Z", "\x1a", control_mask | lock_mask});
    EXPECT_EQ(state.deleted_parts.size(), 1u);
    on_key(state, {"z", "\x1a", control_mask});
    EXPECT_EQ(state.deleted_parts.size(), 0u);
    EXPECT_EQ(state.parts.size(), 2u);
    // The selection stays on this part and does not jump to the restored one.
    EXPECT_EQ(state.selected, &kept);
}

// One fill row for each palette colour, each on its own key.
TEST_F(KeysTest, EveryPaletteKeyFillsTheSelectedPartWithItsColour) {
    // The same part takes the fills one after another, so each must replace the colour before it
    // rather than mix with it.
    Part& part = add_part(picture("p.png", 40, 40), 300, 200);
    state.selected = &part;
    for (const PaletteFill& fill : palette) {
        // The palette's character serves as both key name and typed text, which holds for keys
        // such as letters and digits, whose X names are the characters themselves.
        const std::string key(1, fill.key);
        on_key(state, {key, key, 0});
        EXPECT_EQ(color_at(written_out(part.current), 20, 20), fill.color) << key;
    }
}

// X11 key presses, as the toolkit delivers them, turned into the editor's terms.
struct TranslationCase {
    std::string name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // The X key code and modifier bits. Where both are 0, the expected event has to come from the
    // Qt key, modifiers and text: Control with text "z" must still give "\x1a", which is 0x7a with
    // only its low five bits kept.
    quint32 keysym;
    quint32 native_state;
    QString text;
    KeyEvent expected;
};

class KeyTranslationTest : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(KeyTranslationTest, Translates) {
    const TranslationCase& c = GetParam();
    // The 0 is the native scan code. The keysym travels as the native virtual key, and the X state
    // as the native modifiers. Caps Lock is visible only there, as bit 2, since Qt's modifiers
    // have no flag for it.
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, 0, c.keysym, c.native_state, c.text);
    const KeyEvent got = key_event(event);
    EXPECT_EQ(got.keysym, c.expected.keysym);
    EXPECT_EQ(got.character, c.expected.character);
    EXPECT_EQ(got.state, c.expected.state);
}

INSTANTIATE_TEST_SUITE_P(
    FromX11, KeyTranslationTest,
    ::testing::Values(
        TranslationCase{"z", Qt::Key_Z, Qt::NoModifier, 0x7a, 0, "z", {"z", "z", 0}},
        TranslationCase{"ShiftZ", Qt::Key_Z, Qt::ShiftModifier, 0x5a, 1, "Z", {"Z", "Z", 1}},
        TranslationCase{"ControlZ", Qt::Key_Z, Qt::ControlModifier, 0x7a, 4, "\x1a", {"z", "\x1a", 4}},
        TranslationCase{
            "ControlShiftZ", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0x5a, 5, "\x1a", {"Z", "\x1a", 5}},
        TranslationCase{"CapsLockX", Qt::Key_X, Qt::NoModifier, 0x58, 2, "X", {"X", "X", 2}},
        TranslationCase{"Plus", Qt::Key_Plus, Qt::ShiftModifier, 0x2b, 1, "+", {"plus", "+", 1}},
        TranslationCase{"KeypadPlus", Qt::Key_Plus, Qt::KeypadModifier, 0xffab, 0, "+", {"KP_Add", "+", 0}},
        TranslationCase{"BracketLeft", Qt::Key_BracketLeft, Qt::NoModifier, 0x5b, 0, "[", {"bracketleft", "[", 0}},
        TranslationCase{"Up", Qt::Key_Up, Qt::NoModifier, 0xff52, 0, "", {"Up", "", 0}},
        TranslationCase{"ControlDelete", Qt::Key_Delete, Qt::ControlModifier, 0xffff, 4, "\x7f", {"Delete", "\x7f", 4}},
        TranslationCase{"BackSpace", Qt::Key_Backspace, Qt::NoModifier, 0xff08, 0, "\x08", {"BackSpace", "\x08", 0}}),
    [](const auto& row) { return row.param.name; });

// Key presses made inside the program carry no native fields; they translate
// as X11 would have delivered them.
INSTANTIATE_TEST_SUITE_P(
    WithoutNativeFields, KeyTranslationTest,
    ::testing::Values(
        TranslationCase{"z", Qt::Key_Z, Qt::NoModifier, 0, 0, "z", {"z", "z", 0}},
        TranslationCase{"ShiftZ", Qt::Key_Z, Qt::ShiftModifier, 0, 0, "Z", {"Z", "Z", 1}},
        TranslationCase{"ControlZ", Qt::Key_Z, Qt::ControlModifier, 0, 0, "z", {"z", "\x1a", 4}},
        TranslationCase{"ControlC", Qt::Key_C, Qt::ControlModifier, 0, 0, "c", {"c", "\x03", 4}},
        TranslationCase{
            "ControlShiftZ", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, "Z", {"Z", "\x1a", 5}},
        TranslationCase{"Plus", Qt::Key_Plus, Qt::ShiftModifier, 0, 0, "+", {"plus", "+", 1}},
        TranslationCase{"Minus", Qt::Key_Minus, Qt::NoModifier, 0, 0, "-", {"minus", "-", 0}},
        TranslationCase{"BracketRight", Qt::Key_BracketRight, Qt::NoModifier, 0, 0, "]", {"bracketright", "]", 0}},
        TranslationCase{"Digit", Qt::Key_7, Qt::NoModifier, 0, 0, "7", {"7", "7", 0}},
        TranslationCase{"Left", Qt::Key_Left, Qt::NoModifier, 0, 0, "", {"Left", "", 0}},
        TranslationCase{"Delete", Qt::Key_Delete, Qt::NoModifier, 0, 0, "", {"Delete", "\x7f", 0}},
        TranslationCase{"ControlDelete", Qt::Key_Delete, Qt::ControlModifier, 0, 0, "", {"Delete", "\x7f", 4}}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace cobble::test
