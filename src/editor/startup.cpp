#include "editor/startup.h"

#include <array>
#include <memory>
#include <string_view>
#include <system_error>

#include "canvas/canvas.h"

namespace cobble {

namespace {

struct StartupPart {
    std::string_view file;
    int x;
    int y;
};

constexpr std::array startup_parts{
    StartupPart{"body.png", 150, 150},
    StartupPart{"conver1.png", 300, 200},
    StartupPart{"conver2.png", 450, 250},
};

}  // namespace

std::filesystem::path base_path() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw std::system_error(error, "cannot find the running executable");
    return executable.parent_path();
}

void create_version_label(Canvas& canvas) {
    canvas.create_text(10, 10, "Ver.0.0", TextStyle{"Arial", 12, Color{0x55, 0x55, 0x55, 0xff}});
}

void create_startup_parts(EditorState& state, const std::filesystem::path& parts_folder) {
    for (const StartupPart& part : startup_parts)
        state.parts.push_back(std::make_unique<Part>(state.canvas, parts_folder / part.file, part.x, part.y));
}

}  // namespace cobble
