#pragma once

#include "canvas/events.h"

class QKeyEvent;
class QMouseEvent;

namespace cobble {

// The canvas position of a mouse event, unclipped: during a drag it may lie
// outside the canvas.
PointerEvent pointer_event(const QMouseEvent& event);

// A key press in X11's terms. On X11 the toolkit passes the keysym (Shift and
// Caps Lock applied) and the modifier state through, and they are used as they
// are. Events made inside the program carry no native fields; for them the
// keysym is derived from the key and its text, Control turns a letter into its
// control character, and Delete produces "\x7f", as X11 does.
KeyEvent key_event(const QKeyEvent& event);

}  // namespace cobble
