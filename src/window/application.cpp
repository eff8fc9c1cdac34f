#include "window/application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QLoggingCategory>
#include <stdexcept>

#include "canvas/event_boundary.h"

namespace cobble {

struct Application::Impl {
    // Qt reads the display's profile as well, for the screen's colour space,
    // and would complain of one it cannot read on lines of its own: the
    // canvas says in one line what is wrong with it (canvas/display_profile.h).
    struct QuietProfileReader {
        QuietProfileReader() { QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.icc=false")); }
    } quiet;
    QApplication application;
    // QApplication keeps the reference to argc and the argv pointer, so both must outlive this
    // object.
    Impl(int& argc, char** argv) : application(argc, argv) {}
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}
Application::~Application() = default;

void Application::identify_as(const std::string& desktop_file_name, const std::string& icon_folder) {
    QIcon icon;
    QDirIterator pictures(QString::fromStdString(icon_folder), {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext()) icon.addFile(pictures.next());
    // The icon is still null if no *.png was found; throwing here leaves the names unset.
    if (icon.isNull()) throw std::runtime_error("no icon pictures in " + icon_folder);
    const QString name = QString::fromStdString(desktop_file_name);
    // The class part of WM_CLASS is the application name.
    QApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(name);
    QApplication::setWindowIcon(icon);
}

int Application::run() { return impl_->application.exec(); }

void Application::on_idle(std::function<void()> handler) {
    // Each call adds a handler beside the earlier ones; the connection ends with the application
    // object.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &impl_->application,
                     [handler = std::move(handler)] { run_handler(handler); });
}

}  // namespace cobble
