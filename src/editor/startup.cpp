#include "editor/startup.h"

#include <exception>
#include <iterator>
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

// A plain array, so that it lands in read-only data: GCC 12 puts a constexpr
// std::array whose type it deduces into writable data.
constexpr StartupPart startup_parts[]{
    {"body.png", 150, 150},
    {"conver1.png", 300, 200},
    {"conver2.png", 450, 250},
};
static_assert(std::size(startup_parts) == StartupReads::count);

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

StartupReads::StartupReads() {
    try {
        parts_folder_ = base_path() / "parts";
    } catch (...) {
        folder_error_ = std::current_exception();
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        read_[i] = reading_[i].get_future();
        readers_[i] = std::jthread([this, i] {
            try {
                reading_[i].set_value(read_png(parts_folder_ / startup_parts[i].file));
            } catch (...) {
                reading_[i].set_exception(std::current_exception());
            }
        });
    }
}

Picture StartupReads::take(std::size_t i) {
    if (folder_error_) std::rethrow_exception(folder_error_);
    return read_[i].get();
}

// A part made from a file just read takes its pixels as they are: the file
// was read moments ago, and is not read again. Only the last part, on top,
// keeps its resampled picture: each part made after another would forget
// the other's at once.
void create_startup_parts(EditorState& state, StartupReads& reads) {
    for (std::size_t i = 0; i < std::size(startup_parts); ++i) {
        const StartupPart& part = startup_parts[i];
        const bool last = i + 1 == std::size(startup_parts);
        state.parts.push_back(std::make_unique<Part>(state.canvas, state.redraws, reads.parts_folder() / part.file,
                                                     part.x, part.y, 0.5, 0.5, JustRead{reads.take(i), last}));
    }
}

}  // namespace cobble
