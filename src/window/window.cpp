#include "window/window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDirIterator>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QWidget>
#include <stdexcept>

#include "canvas/canvas.h"
#include "canvas/event_boundary.h"
#include "canvas/input.h"

namespace cobble {

struct Application::Impl {
    QApplication application;
    Impl(int& argc, char** argv) : application(argc, argv) {}
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}
Application::~Application() = default;

void Application::identify_as(const std::string& desktop_file_name, const std::string& icon_folder) {
    QIcon icon;
    QDirIterator pictures(QString::fromStdString(icon_folder), {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext()) icon.addFile(pictures.next());
    if (icon.isNull()) throw std::runtime_error("no icon pictures in " + icon_folder);
    const QString name = QString::fromStdString(desktop_file_name);
    // The class part of WM_CLASS is the application name.
    QApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(name);
    QApplication::setWindowIcon(icon);
}

int Application::run() { return impl_->application.exec(); }

void Application::on_idle(std::function<void()> handler) {
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &impl_->application,
                     [handler = std::move(handler)] { run_handler(handler); });
}

namespace {

// Takes every key press meant for a widget of one window before the widget sees it.
class KeyCatcher : public QObject {
public:
    explicit KeyCatcher(QWidget& window) : window_(window) {}

    std::function<void(const KeyEvent&)> handler;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
        if (static_cast<QWidget*>(receiver)->window() != &window_) return false;
        if (handler) {
            const KeyEvent key = key_event(*static_cast<QKeyEvent*>(event));
            run_handler([&] { handler(key); });
        }
        return true;
    }

private:
    QWidget& window_;
};

}  // namespace

struct Window::Impl {
    QWidget root;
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
