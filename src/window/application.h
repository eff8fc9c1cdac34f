#pragma once

#include <functional>
#include <memory>
#include <string>

namespace cobble {

// The toolkit's application object and its event loop. Exactly one exists,
// and it must exist before any window, canvas or font is made.
class Application {
public:
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Names the program to the desktop: `desktop_file_name` is its desktop
    // entry's name without ".desktop", which becomes the app id on Wayland and
    // both parts of WM_CLASS on X11. Windows get the icon made of every
    // picture under the resource folder `icon_folder`; throws if it has none.
    void identify_as(const std::string& desktop_file_name, const std::string& icon_folder);

    // Runs the event loop until the last window is closed.
    int run();

    // Called each time the event loop has handled the events that have come
    // and is about to wait for more (or to look for more: on X11 it comes
    // between the batches of queued input), as an input handler is. Work
    // asked for by a batch of input can be done here once for the batch.
    void on_idle(std::function<void()> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cobble
