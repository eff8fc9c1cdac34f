#pragma once

#include <functional>
#include <memory>
#include <string>

#include "canvas/events.h"

namespace cobble {

class Canvas;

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

// The main window: a title, and the canvas at its top edge, centred across its
// width, never stretched. It opens just large enough to hold the canvas.
class Window {
public:
    Window(const std::string& title, Canvas& canvas);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Every key press in the window, whichever widget has the focus; no widget
    // sees it (so arrows do not scroll and Tab does not move the focus).
    void on_key(std::function<void(const KeyEvent&)> handler);

    void show();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cobble
