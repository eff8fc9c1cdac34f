// The toolkit's input reaching the editor's handlers through the window and
// the canvas: which events arrive, and as what.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <stdexcept>
#include <vector>

#include "canvas/canvas.h"
#include "window/window.h"

namespace cobble::test {
namespace {

// Shows a real window around a canvas and records what the handlers receive. Tests send events to
// the canvas's widget, then read the vectors.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        canvas.on_press([this](const PointerEvent& e) { presses.push_back(e); });
        canvas.on_drag([this](const PointerEvent& e) { drags.push_back(e); });
        window.on_key([this](const KeyEvent& e) { keys.push_back(e); });
        window.show();
        // Works through the events that showing the window has queued, before a test sends its
        // own.
        QApplication::processEvents();
    }

    // `held` is the state after the event, as Qt reports it: a press includes its own button, a
    // release leaves it out. sendEvent delivers before it returns, so the event can live on the
    // stack and the records can be read at once.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(view, &event);
    }

    // Declared before `window` and `view`, which are initialised from it, and so destroyed after
    // them.
    Canvas canvas{Color{0xfd, 0xf5, 0xe6, 0xff}};
    Window window{"Cobble-kit", canvas};
    QWidget* view = canvas.widget();
    std::vector<PointerEvent> presses, drags;
    std::vector<KeyEvent> keys;
};

TEST_F(WindowTest, EveryLeftPressArrivesWhateverTheModifiersAndDoubleClicksToo) {
    mouse(QEvent::MouseButtonPress, {10.7, 20.2}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, {11, 21}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonPress, {12, 22}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonPress, {13, 23}, Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {14, 24}, Qt::LeftButton, Qt::NoButton);
    // The right press and the release leave no record. The assertion ends the test here if the
    // count is wrong, before the indexing below.
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].x, 10);
    EXPECT_EQ(presses[0].y, 20);
    EXPECT_EQ(presses[1].x, 11);
    EXPECT_EQ(presses[2].x, 12);
    EXPECT_TRUE(drags.empty());
}

TEST_F(WindowTest, MotionArrivesOnlyWithTheLeftButtonHeldAndUnclipped) {
    mouse(QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseMove, {100, 100}, Qt::NoButton, Qt::RightButton);
    mouse(QEvent::MouseMove, {-30, 900}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {-30.5, 2000.5}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_EQ(drags[0].x, -30);
    EXPECT_EQ(drags[0].y, 900);
    // Positions round down, not towards zero: -30.5 becomes -31, where a plain cast to int would
    // give -30.
    EXPECT_EQ(drags[1].x, -31);
    EXPECT_EQ(drags[1].y, 2000);
}

TEST_F(WindowTest, EveryKeyPressReachesTheHandlerAndNoWidget) {
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Up), int(Qt::Key_Left), int(Qt::Key_Delete)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        // Taken, so the widget never sees it: no focus move, no scrolling.
        EXPECT_TRUE(press.isAccepted());
    }
    // Sent to the top-level window instead of the canvas's widget, and must still be recorded, as
    // the fifth key.
    QKeyEvent to_window(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, "z");
    QApplication::sendEvent(view->window(), &to_window);
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].keysym, "Tab");
    EXPECT_EQ(keys[1].keysym, "Up");
    // The Delete event above was built without text, so this character has to come from the key
    // code.
    EXPECT_EQ(keys[3].character, "\x7f");
    EXPECT_EQ(keys[4].keysym, "z");
    EXPECT_EQ(keys[4].state, control_mask);
    // Tab and the arrows can move focus in Qt; it must still be on the canvas's widget.
    EXPECT_EQ(QApplication::focusWidget(), view);
}

TEST_F(WindowTest, AHandlersErrorEndsTheHandlerOnlyAndTheNextEventArrives) {
    int calls = 0;
    canvas.on_press([&calls](const PointerEvent&) {
        ++calls;
        // Qt does not support exceptions passing through its event delivery, so this one has to be
        // caught before it gets back to sendEvent.
        throw std::runtime_error("picture.png: cannot draw at 0 x 3 pixels");
    });
    ::testing::internal::CaptureStderr();
    mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonPress, {6, 6}, Qt::LeftButton, Qt::LeftButton);
    const std::string written = ::testing::internal::GetCapturedStderr();
    // The second call shows that the handler stays connected after throwing.
    EXPECT_EQ(calls, 2);
    // One line for each failed press: the program's prefix, then the exception's text.
    EXPECT_EQ(written,
              "cobble-kit: picture.png: cannot draw at 0 x 3 pixels\n"
              "cobble-kit: picture.png: cannot draw at 0 x 3 pixels\n");
}

}  // namespace
}  // namespace cobble::test
