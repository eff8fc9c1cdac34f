#include "editor/keys.h"

#include <array>
#include <string_view>

#include "editor/part_commands.h"
#include "picture/looks.h"

namespace cobble {

namespace {

enum class Match { symbol, character };

struct KeyRow {
    Match match;
    std::string_view value;
    void (*operation)(EditorState&, Part&);
};

// Tried in order; the first row that matches runs.
constexpr std::array key_table{
    KeyRow{Match::symbol, "Up", [](EditorState&, Part& p) { p.move(0, -1); }},
    KeyRow{Match::symbol, "Down", [](EditorState&, Part& p) { p.move(0, 1); }},
    KeyRow{Match::symbol, "Left", [](EditorState&, Part& p) { p.move(-1, 0); }},
    KeyRow{Match::symbol, "Right", [](EditorState&, Part& p) { p.move(1, 0); }},
    KeyRow{Match::character, "+", [](EditorState&, Part& p) { p.resize(1.01); }},
    KeyRow{Match::character, "-", [](EditorState&, Part& p) { p.resize(0.99); }},
    KeyRow{Match::character, "x", [](EditorState&, Part& p) { p.resize_x(1.01); }},
    KeyRow{Match::character, "X", [](EditorState&, Part& p) { p.resize_x(0.99); }},
    KeyRow{Match::character, "y", [](EditorState&, Part& p) { p.resize_y(1.01); }},
    KeyRow{Match::character, "Y", [](EditorState&, Part& p) { p.resize_y(0.99); }},
    KeyRow{Match::character, "r", [](EditorState&, Part& p) { p.rotate(1); }},
    KeyRow{Match::character, "R", [](EditorState&, Part& p) { p.rotate(-1); }},
    KeyRow{Match::character, "[", [](EditorState&, Part& p) { p.send_to_back(); }},
    KeyRow{Match::character, "]", [](EditorState&, Part& p) { p.bring_to_front(); }},
    KeyRow{Match::character, "c", [](EditorState& s, Part&) { copy_selected_part(s); }},
    KeyRow{Match::symbol, "Delete", [](EditorState& s, Part&) { delete_selected_part(s); }},
    // Looks.
    KeyRow{Match::character, "b", [](EditorState&, Part& p) { p.step_brightness(0.9); }},
    KeyRow{Match::character, "v", [](EditorState&, Part& p) { p.step_brightness(1.1); }},
};

bool matches(const KeyRow& row, const KeyEvent& event) {
    return (row.match == Match::symbol ? event.keysym : event.character) == row.value;
}

}  // namespace

void on_key(EditorState& state, const KeyEvent& event) {
    if (event.keysym == "z" && (event.state & control_mask)) {
        undo_delete(state);
        return;
    }
    Part* part = state.selected;
    if (!part) return;
    for (const KeyRow& row : key_table) {
        if (matches(row, event)) {
            row.operation(state, *part);
            return;
        }
    }
    if (event.character.size() == 1) {
        if (const std::optional<Color> color = palette_color(event.character[0])) part->tint_color(*color);
    }
}

}  // namespace cobble
