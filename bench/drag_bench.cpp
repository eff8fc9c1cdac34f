// A drag through the window path, as the user makes it: a mouse-move event
// reaches the canvas widget, on_drag moves the part, the part redraws in full,
// and the canvas repaints. Runs on the offscreen platform.
//
// Reports motion events per second and the whole process's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "canvas/canvas.h"
#include "canvas/window.h"
#include "editor/editor_state.h"
#include "editor/pointer.h"
#include "editor/startup.h"
#include "write_png.h"

namespace cobble {
namespace {

// Noise over gradients, with a soft alpha edge: photograph-like work for the filter.
Picture photo_like(int width, int height) {
    PictureWriter picture(width, height);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = std::uint8_t(x * 255 / width);
            p[1] = std::uint8_t(seed >> 24);
            p[2] = std::uint8_t(y * 255 / height);
            const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            p[3] = std::uint8_t(std::min(255, edge * 8));
        }
    return picture;
}

void send_mouse(QWidget* widget, QEvent::Type type, int x, int y, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), button, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void drag(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const int angle = int(state.range(2));
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("cobble-drag-" + std::to_string(width) + ".png");
    testing::write_png(file, photo_like(width, height));

    Canvas canvas(Color{0xfd, 0xf5, 0xe6, 0xff});
    Window root("Cobble-kit", canvas);
    create_version_label(canvas);
    EditorState editor(canvas);
    editor.parts.push_back(std::make_unique<Part>(canvas, file, 512, 288));
    std::filesystem::remove(file);
    editor.parts.back()->rotate(angle);
    canvas.on_press([&editor](const PointerEvent& e) { on_click(editor, e); });
    canvas.on_drag([&editor](const PointerEvent& e) { on_drag(editor, e); });
    root.show();
    QWidget* view = canvas.widget();
    QApplication::processEvents();

    send_mouse(view, QEvent::MouseButtonPress, 512, 288, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        ++step;
        send_mouse(view, QEvent::MouseMove, 512 + step % 40, 288 + step % 30, Qt::NoButton);
        view->repaint();
    }
    send_mouse(view, QEvent::MouseButtonRelease, 552, 318, Qt::LeftButton);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["events_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// Width, height, angle of the dragged part's picture (shown at half size).
BENCHMARK(drag)->Args({1200, 800, 30})->Args({1200, 800, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(drag)->Args({4000, 3000, 30})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace
}  // namespace cobble

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    cobble::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
