#pragma once

#include "canvas/events.h"
#include "editor/editor_state.h"

namespace cobble {

// A key press. Control with "z" restores the part deleted last, with or
// without a selection; every other key acts on the selected part by the key
// table, matched on the key's symbol (arrows, Delete) or on the character it
// produces (so Shift and Caps Lock choose the upper-case rows). A key that
// matches no row, or any key with nothing selected, does nothing.
void on_key(EditorState& state, const KeyEvent& event);

}  // namespace cobble
