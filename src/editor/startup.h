#pragma once

#include <filesystem>

#include "editor/editor_state.h"

namespace cobble {

class Canvas;

// The folder that holds the running executable (not the working folder).
std::filesystem::path base_path();

// Puts the version label on the empty canvas: the first item, so it starts at
// the bottom of the stacking order.
void create_version_label(Canvas& canvas);

// Reads the three start-up parts from `parts_folder` into `state.parts`, in
// their stacking order. Throws, naming the file, at the first that fails.
void create_startup_parts(EditorState& state, const std::filesystem::path& parts_folder);

}  // namespace cobble
