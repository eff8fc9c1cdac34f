#pragma once

#include "canvas/events.h"
#include "editor/editor_state.h"

namespace cobble {

// A left-button press: selects the part whose item lies nearest the pointer
// and remembers the pointer's offset from its centre. A press whose nearest
// item is no part (the version label) changes nothing.
void on_click(EditorState& state, const PointerEvent& event);

// Motion with the left button held: puts the selected part's centre at the
// pointer minus the offset taken at the press.
void on_drag(EditorState& state, const PointerEvent& event);

}  // namespace cobble
