#pragma once

#include "editor/editor_state.h"

namespace cobble {

// A new part from the selected part's file, 30 pixels right and down of it,
// with its size factors, angle and look, on top. The selection stays on the
// source. Nothing changes when the file cannot be read or drawn.
void copy_selected_part(EditorState& state);

// Takes the selected part off the canvas onto the deletion history and clears
// the selection.
void delete_selected_part(EditorState& state);

// Draws every shown part anew, as a screen of another resolution needs. A
// part that cannot be drawn keeps its picture and the others are drawn all
// the same; the first failure is passed on once they all have been tried.
void redraw_shown_parts(EditorState& state);

// Brings back the part deleted last, 10 pixels right and down of where it was,
// on top, in its original look. The selection does not change.
void undo_delete(EditorState& state);

}  // namespace cobble
