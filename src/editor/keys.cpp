#include "editor/keys.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "editor/part_commands.h"
#include "picture/palette.h"

namespace cobble {

namespace {

// Arrows and Delete match on the key's symbol, the rest on the character the
// key produces; the undo chord on the symbol with Control held.
enum class Match { symbol, character, control_symbol };

// Whether a row acts on the selected part, and so does nothing without one.
enum class Needs { selection, nothing };

struct KeyRow {
    Match match = Match::symbol;
    std::string_view value;
    Needs needs = Needs::selection;
    void (*operation)(EditorState&) = nullptr;
};

// The rows before the fills.
constexpr KeyRow edit_rows[]{
    // Before every other row, with or without a selection.
    {Match::control_symbol, "z", Needs::nothing, undo_delete},
    {Match::symbol, "Up", Needs::selection, [](EditorState& s) { s.selected->move(0, -1); }},
    {Match::symbol, "Down", Needs::selection, [](EditorState& s) { s.selected->move(0, 1); }},
    {Match::symbol, "Left", Needs::selection, [](EditorState& s) { s.selected->move(-1, 0); }},
    {Match::symbol, "Right", Needs::selection, [](EditorState& s) { s.selected->move(1, 0); }},
    {Match::character, "+", Needs::selection, [](EditorState& s) { s.selected->resize(1.01); }},
    {Match::character, "-", Needs::selection, [](EditorState& s) { s.selected->resize(0.99); }},
    {Match::character, "x", Needs::selection, [](EditorState& s) { s.selected->resize_x(1.01); }},
    {Match::character, "X", Needs::selection, [](EditorState& s) { s.selected->resize_x(0.99); }},
    {Match::character, "y", Needs::selection, [](EditorState& s) { s.selected->resize_y(1.01); }},
    {Match::character, "Y", Needs::selection, [](EditorState& s) { s.selected->resize_y(0.99); }},
    {Match::character, "r", Needs::selection, [](EditorState& s) { s.selected->rotate(1); }},
    {Match::character, "R", Needs::selection, [](EditorState& s) { s.selected->rotate(-1); }},
    {Match::character, "[", Needs::selection, [](EditorState& s) { s.selected->send_to_back(); }},
    {Match::character, "]", Needs::selection, [](EditorState& s) { s.selected->bring_to_front(); }},
    {Match::character, "c", Needs::selection, copy_selected_part},
    {Match::symbol, "Delete", Needs::selection, delete_selected_part},
    // Looks.
    {Match::character, "b", Needs::selection, [](EditorState& s) { s.selected->step_brightness(0.9); }},
    {Match::character, "v", Needs::selection, [](EditorState& s) { s.selected->step_brightness(1.1); }},
};

// The fill of palette colour `i`.
template <std::size_t i>
void fill(EditorState& s) {
    s.selected->tint_color(palette[i].color);
}

// The edit rows, then a fill row for each palette colour, on its key.
template <std::size_t... i>
constexpr std::array<KeyRow, std::size(edit_rows) + sizeof...(i)> with_fill_rows(std::index_sequence<i...>) {
    const KeyRow fills[]{KeyRow{Match::character, std::string_view(&palette[i].key, 1), Needs::selection, fill<i>}...};
    std::array<KeyRow, std::size(edit_rows) + sizeof...(i)> rows;
    std::copy(std::begin(fills), std::end(fills), std::copy(std::begin(edit_rows), std::end(edit_rows), rows.begin()));
    return rows;
}

// Tried in order; the first row that matches runs. Read-only data, as a
// constexpr std::array is unless GCC 12 deduces its type from braces.
constexpr auto key_table = with_fill_rows(std::make_index_sequence<palette.size()>());

bool matches(const KeyRow& row, const KeyEvent& event) {
    const std::string& key = row.match == Match::character ? event.character : event.keysym;
    return key == row.value && (row.match != Match::control_symbol || (event.state & control_mask));
}

}  // namespace

void on_key(EditorState& state, const KeyEvent& event) {
    const auto row = std::find_if(key_table.begin(), key_table.end(),
                                  [&event](const KeyRow& candidate) { return matches(candidate, event); });
    if (row == key_table.end()) return;
    if (row->needs == Needs::selection && !state.selected) return;
    row->operation(state);
}

}  // namespace cobble
