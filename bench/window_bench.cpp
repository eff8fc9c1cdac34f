// The redraw through the window path, as the user makes it: a key press or a
// mouse-move event reaches the window, the editor changes the part, the part
// redraws what the canvas shows of it, and the canvas repaints. Beside each,
// the render alone of the same sequence of redraws, so that the cost of the
// path around the render shows. Runs on the offscreen platform.
//
//   window_bench [benchmark flags]
//   QT_SCALE_FACTOR=2 window_bench ...    on a screen of two device pixels a canvas pixel
//
// Reports redraws per second and the whole process's peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "canvas/canvas.h"
#include "canvas/display_profile.h"
#include "editor/editor_state.h"
#include "editor/keys.h"
#include "editor/pointer.h"
#include "editor/startup.h"
#include "file_bytes.h"
#include "picture/merged_redraws.h"
#include "picture/part.h"
#include "render/draw_size.h"
#include "render/render.h"
#include "window/application.h"
#include "window/window.h"
#include "write_png.h"

namespace cobble {
namespace {

void send_mouse(QWidget* widget, QEvent::Type type, int x, int y, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), button, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void send_key(QWidget* widget, int key, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &event);
}

// The factor a phone photo reaches when it is shrunk to fit the canvas: 200
// presses of "-" from the start-up factor.
const double fit_scale = 0.5 * std::pow(0.99, 200);
// The phone photo: 48 megapixels.
constexpr int photo_width = 8064;
constexpr int photo_height = 6048;

// The files written for the editors, each once, removed at exit.
std::vector<std::filesystem::path> written_files;

std::filesystem::path picture_file(int width, int height) {
    const bool photo = width == photo_width && height == photo_height;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("cobble-window-" + std::to_string(getpid()) + "-" + std::to_string(width) + ".png");
    if (!std::filesystem::exists(file)) {
        test::write_png(file, photo ? photo_picture(width, height) : generated_picture(width, height));
        written_files.push_back(file);
    }
    return file;
}

// The editor's window with one part of a `width` x `height` picture at the
// canvas's centre, shown at `scale` of its size and turned by `angle`,
// picked. The 8064 x 6048 picture is the phone photo.
struct Editor {
    Canvas canvas{Color{0xfd, 0xf5, 0xe6, 0xff}};
    Window root{"Cobble-kit", canvas};
    EditorState state{canvas};
    QWidget* view = nullptr;

    Editor(int width, int height, int angle, double scale) {
        create_version_label(canvas);
        state.parts.push_back(std::make_unique<Part>(canvas, state.redraws, picture_file(width, height), 512, 288));
        state.parts.back()->scale_x = state.parts.back()->scale_y = scale;
        state.parts.back()->rotate(angle);
        canvas.on_press([this](const PointerEvent& e) { on_click(state, e); });
        canvas.on_drag([this](const PointerEvent& e) { on_drag(state, e); });
        root.on_key([this](const KeyEvent& e) { on_key(state, e); });
        root.show();
        view = canvas.widget();
        QApplication::processEvents();
        send_mouse(view, QEvent::MouseButtonPress, 512, 288, Qt::LeftButton);
        send_mouse(view, QEvent::MouseButtonRelease, 512, 288, Qt::LeftButton);
    }
    Part& part() { return *state.parts.back(); }
};

// Counts the paint events `widget` gets while it lives.
struct PaintCount : QObject {
    explicit PaintCount(QWidget* widget) : watched(widget) { widget->installEventFilter(this); }
    ~PaintCount() override { watched->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint;
        return false;
    }
    QWidget* watched;
    int count = 0;
};

void report(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["redraws_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// What a press of each kind does: turn by a degree; scale up and down by 1 %
// in turn; a scale and then a move at that size, in turn (the move finds
// nothing kept of the new size); move right and back; darken; fill; the keys
// that do so.
enum class Kind { turn, scale, scale_then_move, move, darken, fill };

struct Press {
    int key;
    const char* text;
};

Press press_of(Kind kind, std::int64_t step) {
    switch (kind) {
        case Kind::turn: return {Qt::Key_R, "r"};
        case Kind::scale: return step % 2 == 0 ? Press{Qt::Key_Plus, "+"} : Press{Qt::Key_Minus, "-"};
        case Kind::scale_then_move:
            return step % 2 == 1   ? press_of(Kind::move, step / 2)
                   : step % 4 == 0 ? Press{Qt::Key_Plus, "+"}
                                   : Press{Qt::Key_Minus, "-"};
        case Kind::move: return step % 2 == 0 ? Press{Qt::Key_Right, ""} : Press{Qt::Key_Left, ""};
        case Kind::darken: return {Qt::Key_B, "b"};
        case Kind::fill: return {Qt::Key_1, "1"};
    }
    return {};
}

// Key presses through the window path: a 4000 x 3000 part (12 megapixels)
// shown at 2000 x 1500, covering the canvas, and a 400 x 300 part enlarged
// to 12000 x 9000, far past what the canvas shows.
void press_keys(benchmark::State& state, Kind kind, double scale) {
    Editor editor(int(state.range(0)), int(state.range(1)), int(state.range(2)), scale);
    std::int64_t step = 0;
    // One press before the timing: the first look of a part allocates its
    // own `current`, which the presses after it write into.
    if (kind == Kind::darken || kind == Kind::fill) {
        const Press press = press_of(kind, step++);
        send_key(editor.view, press.key, press.text);
    }
    for (auto _ : state) {
        const Press press = press_of(kind, step++);
        send_key(editor.view, press.key, press.text);
        editor.view->repaint();
    }
    report(state);
}

void keys(benchmark::State& state, Kind kind) { press_keys(state, kind, double(state.range(3)) / 100.0); }

// Key presses on the 48-megapixel phone photo shrunk to fit: shown at about
// 540 x 405, wholly on the canvas, so that every source pixel lies under a
// shown one.
void keys_fit(benchmark::State& state, Kind kind) { press_keys(state, kind, fit_scale); }

// Looks held on the photo shrunk to fit while redraws merge, as the running
// program merges them: range(3) presses of "b" and "v" in turn come while a
// redraw runs, then the one redraw that shows them all.
void queued_looks(benchmark::State& state) {
    Editor editor(int(state.range(0)), int(state.range(1)), int(state.range(2)), fit_scale);
    const MergedRedraws merged(editor.state.redraws);
    // The first look of a part allocates its own `current`.
    send_key(editor.view, Qt::Key_B, "b");
    editor.state.redraws.flush();
    std::int64_t step = 0;
    for (auto _ : state) {
        for (std::int64_t press = 0; press < state.range(3); ++press) {
            const bool darker = step++ % 2 == 0;
            send_key(editor.view, darker ? Qt::Key_B : Qt::Key_V, darker ? "b" : "v");
        }
        editor.state.redraws.flush();
        editor.view->repaint();
    }
    report(state);
}

// The render alone of the same redraws as keys(), into reused memory: the
// same picture, sizes, angles and places, at the same screen resolution,
// without the editor, the canvas item or the repaint.
void render_alone(benchmark::State& state, Kind kind) {
    const Picture source = generated_picture(int(state.range(0)), int(state.range(1)));
    double scale = double(state.range(3)) / 100.0;
    int angle = int(state.range(2));
    int x = 512;
    const double ratio = qApp->devicePixelRatio();
    const Size canvas = device_canvas_size({Canvas::width, Canvas::height}, ratio);
    std::vector<std::uint32_t> out(std::size_t(canvas.width) * std::size_t(canvas.height));
    RenderScratch scratch;
    std::int64_t step = 0;
    for (auto _ : state) {
        switch (kind) {
            case Kind::turn: angle = normalised_angle(angle + 1); break;
            case Kind::scale: scale *= step % 2 == 0 ? 1.01 : 0.99; break;
            case Kind::scale_then_move:
                if (step % 2 == 0) {
                    scale *= step % 4 == 0 ? 1.01 : 0.99;
                } else {
                    x += step % 4 == 1 ? 1 : -1;
                }
                break;
            case Kind::move: x += step % 2 == 0 ? 1 : -1; break;
            // Looks change the source, which the render alone leaves as it is.
            case Kind::darken:
            case Kind::fill: break;
        }
        ++step;
        const DrawSize size = draw_size({{source.width, source.height}, scale, scale, angle, ratio, "bench"}, false);
        const Rect region = device_region(size, x, 288, ratio, {Canvas::width, Canvas::height});
        render(source, Look(), RenderPlan({source.width, source.height}, size.device_resampled, angle, region), scratch,
               nullptr, out.data(), region.width);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state);
}

// A drag: every motion event moves the part and redraws it; with a fourth
// argument of 1, on a screen with a display profile of its own (AdobeRGB,
// from colord's data), which each paint converts to.
void drag(benchmark::State& state) {
    Editor editor(int(state.range(0)), int(state.range(1)), int(state.range(2)),
                  state.range(0) == photo_width ? fit_scale : 0.5);
    if (state.range(3)) {
        editor.canvas.show_through(display_cube(file_bytes("/usr/share/color/icc/colord/AdobeRGB1998.icc")));
        editor.view->repaint();
    }
    send_mouse(editor.view, QEvent::MouseButtonPress, 512, 288, Qt::LeftButton);
    int step = 0;
    PaintCount paints(editor.view);
    for (auto _ : state) {
        ++step;
        send_mouse(editor.view, QEvent::MouseMove, 512 + step % 40, 288 + step % 30, Qt::NoButton);
        QApplication::processEvents();
    }
    state.counters["paints"] = double(paints.count);
    send_mouse(editor.view, QEvent::MouseButtonRelease, 552, 318, Qt::LeftButton);
    report(state);
}

// Width, height, angle and shown size in percent of the part's picture.
BENCHMARK_CAPTURE(keys, turn, Kind::turn)->Args({4000, 3000, 30, 50})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(render_alone, turn, Kind::turn)
    ->Args({4000, 3000, 30, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(keys, scale, Kind::scale)->Args({4000, 3000, 30, 50})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(render_alone, scale, Kind::scale)
    ->Args({4000, 3000, 30, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(keys, scale_then_move, Kind::scale_then_move)
    ->Args({4000, 3000, 30, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(render_alone, scale_then_move, Kind::scale_then_move)
    ->Args({4000, 3000, 30, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(keys, move, Kind::move)
    ->Args({4000, 3000, 30, 50})
    ->Args({400, 300, 30, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(render_alone, move, Kind::move)
    ->Args({4000, 3000, 30, 50})
    ->Args({400, 300, 30, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Width, height, angle of the dragged part's picture (shown at half size).
// The fourth: 1 with a display profile, 0 without. The conversion shares
// large areas among the worker pool, so the CPU column is the process's.
BENCHMARK(drag)
    ->Args({1200, 800, 30, 0})
    ->Args({1200, 800, 30, 1})
    ->Args({1200, 800, 0, 0})
    ->Args({1200, 800, 0, 1})
    ->Args({4000, 3000, 30, 0})
    ->Args({4000, 3000, 30, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// Width, height and angle of the phone photo, shrunk to fit. CPU time counts
// both cores, as the user's machine spends them.
BENCHMARK_CAPTURE(keys_fit, move, Kind::move)
    ->Args({photo_width, photo_height, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(keys_fit, turn, Kind::turn)
    ->Args({photo_width, photo_height, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(keys_fit, scale, Kind::scale)
    ->Args({photo_width, photo_height, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(keys_fit, darken, Kind::darken)
    ->Args({photo_width, photo_height, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(keys_fit, fill, Kind::fill)
    ->Args({photo_width, photo_height, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(drag)
    ->Args({photo_width, photo_height, 0, 0})
    ->Args({photo_width, photo_height, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
// The same photo, one and four looks to a redraw.
BENCHMARK(queued_looks)
    ->Args({photo_width, photo_height, 0, 1})
    ->Args({photo_width, photo_height, 0, 4})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
}  // namespace cobble

int main(int argc, char** argv) {
    // --write_photo=FILE writes the phone photo the benchmarks use, for
    // bench/compare_with_pillow.py, and does nothing else.
    const std::string write_photo = "--write_photo=";
    if (argc == 2 && std::string(argv[1]).starts_with(write_photo)) {
        cobble::test::write_png(std::string(argv[1]).substr(write_photo.size()),
                                cobble::photo_picture(cobble::photo_width, cobble::photo_height));
        return 0;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    cobble::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& file : cobble::written_files) std::filesystem::remove(file);
    return 0;
}
