#pragma once

#include "canvas/events.h"
#include "editor/editor_state.h"

namespace cobble {

// A key press, by the first row of the key table that it matches: on the
// key's symbol (arrows, Delete), or on the character it produces (so Shift and
// Caps Lock choose the upper-case rows). Control with "z" restores the part
// deleted last, with or without a selection; every other row acts on the
// selected part. A key that matches no row, or a row that needs a selection
// while there is none, does nothing.
void on_key(EditorState& state, const KeyEvent& event);

}  // namespace cobble
