/*
 * Puts the canvas in a top-level widget and sends that window's key presses to one handler. The
 * event filter sits on the application object, so it sees events before any widget does; it
 * swallows the window's key presses and lets everything else through. A QApplication must exist
 * before a Window is made and until it is destroyed.
 */
#include "window/window.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QWidget>

#include "canvas/canvas.h"
#include "canvas/event_boundary.h"
#include "canvas/input.h"

namespace cobble {

namespace {

// Takes every key press meant for a widget of one window before the widget sees it.
class KeyCatcher : public QObject {
public:
    explicit KeyCatcher(QWidget& window) : window_(window) {}

    std::function<void(const KeyEvent&)> handler;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Qt offers a press to the QWindow, which is no widget, before the focused widget; letting
        // it pass there makes the handler run once.
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
        if (static_cast<QWidget*>(receiver)->window() != &window_) return false;
        if (handler) {
            const KeyEvent key = key_event(*static_cast<QKeyEvent*>(event));
            run_handler([&] { handler(key); });
        }
        // Swallowed even while no handler is set.
        return true;
    }

private:
    QWidget& window_;
};

}  // namespace

struct Window::Impl {
    QWidget root;
    // Declared after root, whose reference it holds.
    KeyCatcher keys{root};
};

Window::Window(const std::string& title, Canvas& canvas) : impl_(std::make_unique<Impl>()) {
    impl_->root.setWindowTitle(QString::fromStdString(title));
    auto* layout = new QGridLayout(&impl_->root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas.widget(), 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    impl_->root.resize(Canvas::width, Canvas::height);
    qApp->installEventFilter(&impl_->keys);
}

Window::~Window() { qApp->removeEventFilter(&impl_->keys); }

void Window::on_key(std::function<void(const KeyEvent&)> handler) { impl_->keys.handler = std::move(handler); }

void Window::show() {
    impl_->root.show();
    impl_->root.activateWindow();
}

}  // namespace cobble
