#include "editor/pointer.h"

#include "canvas/canvas.h"

namespace cobble {

namespace {

// Selects the part whose item lies nearest the press, if the nearest item is one.
void pick(EditorState& state, const PointerEvent& event) {
    const std::optional<ItemId> item = state.canvas.find_nearest(event.x, event.y);
    if (!item) return;
    for (const auto& part : state.parts) {
        if (part->contains(*item)) {
            state.selected = part.get();
            state.drag_offset = {event.x - part->x, event.y - part->y};
            return;
        }
    }
}

}  // namespace

void on_click(EditorState& state, const PointerEvent& event) {
    // The pick measures the rectangles that the input before the press left,
    // so redraws still waiting are drawn first; when one fails, the press
    // still picks, and the failure is passed on after.
    try {
        state.redraws.flush();
    } catch (...) {
        pick(state, event);
        throw;
    }
    pick(state, event);
}

void on_drag(EditorState& state, const PointerEvent& event) {
    Part* part = state.selected;
    if (!part) return;
    // From the pointer's present position, not a sum of steps, so the number of
    // motion events does not change where the part ends.
    const int new_x = event.x - state.drag_offset[0];
    const int new_y = event.y - state.drag_offset[1];
    part->move(new_x - part->x, new_y - part->y);
}

}  // namespace cobble
