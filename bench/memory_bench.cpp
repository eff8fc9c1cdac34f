// Memory and time of copies through the window path, offscreen: one part of
// a photograph-sized picture, picked with the mouse and copied with the "c"
// key as many times as asked, each press followed by a repaint, as in use.
//
//     memory_bench copies N [WIDTH HEIGHT]   peak and resident memory after N
//                                            copies, then the time of a copy
//                                            against the file's decoding alone
//     memory_bench handle [WIDTH HEIGHT]     peak memory while the part is
//                                            dragged, turned and scaled
//
// Each run is its own process, so that its peak is its own.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "editor/editor_state.h"
#include "editor/keys.h"
#include "editor/pointer.h"
#include "editor/startup.h"
#include "png/png_file.h"
#include "test_pictures.h"
#include "window/application.h"
#include "window/window.h"
#include "write_png.h"

namespace cobble {
namespace {

using Clock = std::chrono::steady_clock;

// VmHWM (peak) or VmRSS (now) of this process, in MB.
double status_mb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

class Session {
public:
    Session(int width, int height)
        : file_(std::filesystem::temp_directory_path() /
                ("cobble-memory-" + std::to_string(width) + "x" + std::to_string(height) + ".png")) {
        if (!std::filesystem::exists(file_)) test::write_png(file_, test::detailed_picture(width, height, 1));
        create_version_label(canvas_);
        state_.parts.push_back(std::make_unique<Part>(canvas_, state_.redraws, file_, 512, 288));
        canvas_.on_press([this](const PointerEvent& e) { on_click(state_, e); });
        canvas_.on_drag([this](const PointerEvent& e) { on_drag(state_, e); });
        root_.on_key([this](const KeyEvent& e) { on_key(state_, e); });
        root_.show();
        QApplication::processEvents();
        mouse(QEvent::MouseButtonPress, 512, 288, Qt::LeftButton);
    }

    const std::filesystem::path& file() const { return file_; }
    std::size_t parts() const { return state_.parts.size(); }

    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button) {
        QWidget* view = canvas_.widget();
        QMouseEvent event(type, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
        view->repaint();
    }

    void key(int code, const char* text) {
        QWidget* view = canvas_.widget();
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(view, &event);
        view->repaint();
    }

private:
    std::filesystem::path file_;
    Canvas canvas_{Color{0xfd, 0xf5, 0xe6, 0xff}};
    Window root_{"Cobble-kit", canvas_};
    EditorState state_{canvas_};
};

int copies(int count, int width, int height) {
    Session session(width, height);
    const double before = status_mb("VmRSS");
    std::vector<double> growing_ms;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        session.key(Qt::Key_C, "c");
        growing_ms.push_back(milliseconds(Clock::now() - start));
    }
    if (session.parts() != std::size_t(count) + 1) {
        std::fprintf(stderr, "memory_bench: only %zu of %d copies were made\n", session.parts() - 1, count);
        return 1;
    }
    const double peak = status_mb("VmHWM");
    const double resident = status_mb("VmRSS");
    // Then a copy against the decoding alone, in alternating rounds, so that
    // a change in the machine's load weighs on both alike.
    std::vector<double> copy_ms, decode_ms;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        const Picture decoded = read_png(session.file());
        decode_ms.push_back(milliseconds(Clock::now() - start));
        start = Clock::now();
        session.key(Qt::Key_C, "c");
        copy_ms.push_back(milliseconds(Clock::now() - start));
    }
    std::printf(
        "%dx%d copies=%d peak_MB=%.0f resident_MB=%.0f per_copy_MB=%.2f copy_ms_while_growing=%.1f "
        "copy_ms=%.1f decode_ms=%.1f\n",
        width, height, count, peak, resident, (resident - before) / count, median(growing_ms), median(copy_ms),
        median(decode_ms));
    return 0;
}

int handle(int width, int height) {
    Session session(width, height);
    for (int step = 0; step < 40; ++step) session.mouse(QEvent::MouseMove, 512 + step, 288 + step / 2, Qt::NoButton);
    session.mouse(QEvent::MouseButtonRelease, 552, 308, Qt::LeftButton);
    for (int step = 0; step < 20; ++step) session.key(Qt::Key_R, "r");
    for (int step = 0; step < 10; ++step) session.key(Qt::Key_Plus, "+");
    for (int step = 0; step < 10; ++step) session.key(Qt::Key_Minus, "-");
    std::printf("%dx%d drag+turn+scale peak_MB=%.0f resident_MB=%.0f\n", width, height, status_mb("VmHWM"),
                status_mb("VmRSS"));
    return 0;
}

// The peak memory that looks add to a part shrunk to fit by `shrink` presses
// of "-": a fill, then brightness steps, each the first of its kind and then
// again, and the time of each press.
int looks(int width, int height, int shrink) {
    Session session(width, height);
    for (int step = 0; step < shrink; ++step) session.key(Qt::Key_Minus, "-");
    std::printf("%dx%d shrunk by %d presses: peak_MB=%.1f\n", width, height, shrink, status_mb("VmHWM"));
    const struct {
        const char* name;
        int code;
        const char* text;
    } presses[] = {{"fill 1", Qt::Key_1, "1"}, {"b", Qt::Key_B, "b"},      {"b", Qt::Key_B, "b"},
                   {"v", Qt::Key_V, "v"},      {"fill 2", Qt::Key_2, "2"}, {"b", Qt::Key_B, "b"}};
    for (const auto& press : presses) {
        const double before = status_mb("VmHWM");
        const auto start = Clock::now();
        session.key(press.code, press.text);
        const double ms = milliseconds(Clock::now() - start);
        std::printf("  %-7s peak_MB=%.1f added_MB=%.2f ms=%.1f\n", press.name, status_mb("VmHWM"),
                    status_mb("VmHWM") - before, ms);
    }
    return 0;
}

}  // namespace
}  // namespace cobble

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string mode = argc > 1 ? argv[1] : "";
    const int first_size = mode == "copies" ? 3 : 2;
    const int width = argc > first_size ? std::atoi(argv[first_size]) : 4000;
    const int height = argc > first_size + 1 ? std::atoi(argv[first_size + 1]) : 3000;
    int qt_argc = 1;
    cobble::Application application(qt_argc, argv);
    if (mode == "copies" && argc > 2) return cobble::copies(std::atoi(argv[2]), width, height);
    if (mode == "looks" && argc > 4) return cobble::looks(width, height, std::atoi(argv[4]));
    if (mode == "handle") return cobble::handle(width, height);
    std::fprintf(stderr,
                 "usage: memory_bench copies N [WIDTH HEIGHT] | memory_bench handle [WIDTH HEIGHT] | "
                 "memory_bench looks WIDTH HEIGHT PRESSES\n");
    return 2;
}
