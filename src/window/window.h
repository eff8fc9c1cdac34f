#pragma once

#include <functional>
#include <memory>
#include <string>

#include "canvas/events.h"

namespace cobble {

class Canvas;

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
