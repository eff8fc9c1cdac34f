#pragma once

#include <string>

namespace cobble {

// A left-button press or a motion with the left button held, in canvas pixels
// from the canvas's top-left corner. During a drag the position may lie
// outside the canvas (negative, or beyond its size).
struct PointerEvent {
    int x = 0;
    int y = 0;
};

// A key press as X11 describes it.
struct KeyEvent {
    std::string keysym;     // the key symbol's name: "Up", "Delete", "z", "Z", "plus", "KP_Add"
    std::string character;  // what the press produces (UTF-8); control characters included, empty for none
    unsigned state = 0;     // the modifier mask before the press
};

inline constexpr unsigned shift_mask = 1;
inline constexpr unsigned lock_mask = 2;
inline constexpr unsigned control_mask = 4;

}  // namespace cobble
