#include "editor/part_commands.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "pixels/memory_budget.h"

namespace cobble {

namespace {

// Room for one more part, made before anything changes, so that adding the
// part cannot fail once it is made. The list grows by half when it is full,
// not by one at every command.
void make_room_for_one(std::vector<std::unique_ptr<Part>>& parts) {
    if (parts.size() == parts.capacity()) parts.reserve(parts.size() + parts.size() / 2 + 1);
}

}  // namespace

void copy_selected_part(EditorState& state) {
    Part* source = state.selected;
    if (!source) return;
    memory_action(source->filename, "copy", [&] {
        // Room first, so that nothing can fail once the copy is shown.
        make_room_for_one(state.parts);
        state.parts.push_back(Part::copy_of(*source, 30, 30));
    });
}

void delete_selected_part(EditorState& state) {
    Part* part = state.selected;
    if (!part) return;
    memory_action(part->filename, "delete", [&] { make_room_for_one(state.deleted_parts); });
    part->detach();
    auto shown = std::find_if(state.parts.begin(), state.parts.end(),
                              [part](const std::unique_ptr<Part>& p) { return p.get() == part; });
    state.deleted_parts.push_back(std::move(*shown));
    state.parts.erase(shown);
    state.selected = nullptr;
}

void redraw_shown_parts(EditorState& state) {
    std::exception_ptr failure;
    for (const std::unique_ptr<Part>& part : state.parts) {
        try {
            part->update_image();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void undo_delete(EditorState& state) {
    if (state.deleted_parts.empty()) return;
    memory_action(state.deleted_parts.back()->filename, "restore", [&] { make_room_for_one(state.parts); });
    std::unique_ptr<Part> part = std::move(state.deleted_parts.back());
    state.deleted_parts.pop_back();
    try {
        part->recreate();
    } catch (...) {
        // Never lose a part: it stays the next to be restored.
        state.deleted_parts.push_back(std::move(part));
        throw;
    }
    state.parts.push_back(std::move(part));
}

}  // namespace cobble
