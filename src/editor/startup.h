#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <future>
#include <thread>

#include "editor/editor_state.h"
#include "pixels/picture.h"

namespace cobble {

class Canvas;

// The folder that holds the running executable (not the working folder).
std::filesystem::path base_path();

// Puts the version label on the empty canvas: the first item, so it starts at
// the bottom of the stacking order.
void create_version_label(Canvas& canvas);

// The files of the three start-up parts, read from the `parts` folder beside
// the executable from the moment this is made: they are read while the
// window is being made. The three are read side by side, each on a thread of
// its own, also where the process has fewer cores: a reader waits on its
// inflating thread now and then, and a third file's threads fill that time
// (on two cores, keeping the third file for the first reader to take next
// left the cores idle for the last of it). Nothing read is shown, and no
// error is passed on, until create_startup_parts() takes them; one that is
// never taken is waited for as this goes.
class StartupReads {
public:
    static constexpr std::size_t count = 3;

    StartupReads();
    StartupReads(const StartupReads&) = delete;
    StartupReads& operator=(const StartupReads&) = delete;

    const std::filesystem::path& parts_folder() const { return parts_folder_; }

    // The picture of part `i` in start-up order, once it is read; rethrows
    // what reading it, or finding the folder, threw.
    Picture take(std::size_t i);

private:
    std::filesystem::path parts_folder_;
    std::exception_ptr folder_error_;
    std::array<std::promise<Picture>, count> reading_;
    std::array<std::future<Picture>, count> read_;
    // Last, so that the threads are waited for before what they write goes.
    std::array<std::jthread, count> readers_;
};

// Makes the three start-up parts from `reads` into `state.parts`, in their
// stacking order, each as soon as its file is read. Throws, naming the file,
// at the first that fails in that order, in reading or in drawing.
void create_startup_parts(EditorState& state, StartupReads& reads);

}  // namespace cobble
