#include "editor/startup.h"

#include <array>
#include <exception>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#include "canvas/canvas.h"
#include "png/png_file.h"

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

// The three files are read side by side, each on a thread of its own, and the
// parts are made in order from what was read, each as soon as its file is:
// a part whose file was read finds it unchanged by its digest and takes its
// pixels without decoding them again. The first part in order that fails, in
// reading or in drawing, is the one whose error ends start-up.
void create_startup_parts(EditorState& state, const std::filesystem::path& parts_folder) {
    struct Read {
        Picture picture;
        std::exception_ptr error;
    };
    std::array<Read, startup_parts.size()> read;
    const auto read_one = [&](std::size_t i) {
        try {
            read[i].picture = read_png(parts_folder / startup_parts[i].file);
        } catch (...) {
            read[i].error = std::current_exception();
        }
    };
    // Threads still reading when a part fails are waited for as this returns.
    std::array<std::jthread, startup_parts.size()> readers;
    for (std::size_t i = 1; i < startup_parts.size(); ++i) readers[i] = std::jthread(read_one, i);
    read_one(0);
    for (std::size_t i = 0; i < startup_parts.size(); ++i) {
        if (readers[i].joinable()) readers[i].join();
        if (read[i].error) std::rethrow_exception(read[i].error);
        const StartupPart& part = startup_parts[i];
        state.parts.push_back(
            std::make_unique<Part>(state.canvas, parts_folder / part.file, part.x, part.y, 0.5, 0.5, read[i].picture));
        read[i].picture = Picture();
    }
}

}  // namespace cobble
