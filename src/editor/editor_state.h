#pragma once

#include <array>
#include <memory>
#include <vector>

#include "picture/part.h"
#include "picture/redraws.h"

namespace cobble {

class Canvas;

// Everything the editor knows while it runs. It owns the parts: a part is in
// `parts` while it is shown and in `deleted_parts` while it is deleted, never
// in both.
struct EditorState {
    explicit EditorState(Canvas& canvas_) : canvas(canvas_) {}

    Canvas& canvas;
    // The redraw service of these parts; declared before them, so that it
    // goes after them.
    Redraws redraws;
    // The shown parts, in the order they were created or restored.
    std::vector<std::unique_ptr<Part>> parts;
    // The part the commands act on, one of `parts`, or none.
    Part* selected = nullptr;
    // The pointer position minus the selected part's centre at the press that picked it.
    std::array<int, 2> drag_offset{0, 0};
    // The deletion history, most recent last; restored from the back, without limit.
    std::vector<std::unique_ptr<Part>> deleted_parts;
};

}  // namespace cobble
