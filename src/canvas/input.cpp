/*
 * Turns Qt mouse and key events into the canvas's own event structs. A key event with a native key
 * code takes its keysym and modifier state from there; otherwise both are rebuilt from Qt's key,
 * text and modifiers. Either way the keysym number ends in keysym_name().
 */
#include "canvas/input.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>

// After Qt: Xlib defines macros (Bool, Status) that Qt's headers refuse.
#include <X11/Xlib.h>

namespace cobble {

namespace {

// X11 keysyms of the keys that produce no text.
unsigned keysym_of_key(int key) {
    switch (key) {
        case Qt::Key_Up: return 0xff52;
        case Qt::Key_Down: return 0xff54;
        case Qt::Key_Left: return 0xff51;
        case Qt::Key_Right: return 0xff53;
        case Qt::Key_Delete: return 0xffff;
        case Qt::Key_Backspace: return 0xff08;
        case Qt::Key_Tab: return 0xff09;
        case Qt::Key_Return: return 0xff0d;
        case Qt::Key_Enter: return 0xff8d;
        case Qt::Key_Escape: return 0xff1b;
        case Qt::Key_Home: return 0xff50;
        case Qt::Key_End: return 0xff57;
        case Qt::Key_Shift: return 0xffe1;
        case Qt::Key_Control: return 0xffe3;
        case Qt::Key_CapsLock: return 0xffe5;
        case Qt::Key_Alt: return 0xffe9;
        default: return 0;
    }
}

// X11 names Latin-1 characters by keysyms equal to their code, and other
// characters by their code plus 0x1000000.
unsigned keysym_of_character(char32_t c) {
    // 'A' stays 0x41, while the euro sign, U+20AC, becomes 0x10020ac.
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return c;
    return 0x1000000 + c;
}

unsigned state_of_modifiers(Qt::KeyboardModifiers modifiers) {
    unsigned state = 0;
    if (modifiers & Qt::ShiftModifier) state |= shift_mask;
    if (modifiers & Qt::ControlModifier) state |= control_mask;
    return state;
}

std::string keysym_name(unsigned keysym) {
    // Xlib returns null for a keysym it has no name for, and a std::string must not be built from
    // null.
    const char* name = keysym == 0 ? nullptr : XKeysymToString(keysym);
    return name ? name : "";
}

}  // namespace

PointerEvent pointer_event(const QMouseEvent& event) {
    const QPointF at = event.position();
    // Floor, not a plain cast: -0.5 must become -1, outside the canvas, where a cast would give 0.
    return {int(std::floor(at.x())), int(std::floor(at.y()))};
}

KeyEvent key_event(const QKeyEvent& event) {
    KeyEvent key;
    key.character = event.text().toStdString();
    if (event.nativeVirtualKey() != 0) {
        key.keysym = keysym_name(event.nativeVirtualKey());
        key.state = event.nativeModifiers();
        return key;
    }

    key.state = state_of_modifiers(event.modifiers());
    const QList<uint> text = event.text().toUcs4();
    // Tab, Return and other control characters fail this test and are named by their key instead.
    const bool printable = text.size() == 1 && text[0] >= 0x20 && text[0] != 0x7f;
    key.keysym = keysym_name(printable ? keysym_of_character(char32_t(text[0])) : keysym_of_key(event.key()));

    if (printable && (key.state & control_mask) && text[0] < 0x80) {
        const char c = char(text[0]);
        // Keeping the low five bits turns 'c' (0x63) into 0x03. The keysym was named beforehand
        // and stays "c"; text below 0x80 is one UTF-8 byte, so replacing the first byte replaces
        // it all.
        if ((c >= '@' && c <= '_') || (c >= 'a' && c <= 'z')) key.character[0] = char(c & 0x1f);
    }
    if (event.key() == Qt::Key_Delete && key.character.empty()) key.character.push_back('\x7f');
    return key;
}

}  // namespace cobble
