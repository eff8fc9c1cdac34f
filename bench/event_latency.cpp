// Times one input event to the screen's change in the real window, as the
// user sees it: sends one pointer motion (the left button held) or one key
// through XTest, then reads one pixel of the screen until it changes. Events
// go one at a time, the program idle before each, and the program's CPU time
// and page faults (from /proc) are read across them all.
//
//   event_latency PID X Y EVENTS motion   # press at (X, Y), then move by 8 pixels, back and forth
//   event_latency PID X Y EVENTS KEYSYM   # press the key, e.g. Right
//
// X, Y: screen pixels, inside what the event moves; the pixel read is the
// one at (X, Y). The first three events warm up and are not counted. Prints
// the median, least and most milliseconds, and the CPU milliseconds and page
// faults per event.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <vector>
#include "screen_pixel.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int warm_up = 3;

// What a process has spent so far: CPU seconds, summed over its threads from
// the scheduler's own count (/proc/PID/task/*/schedstat, in nanoseconds: the
// user and system times of /proc/PID/stat are sampled at the clock's tick,
// which charges a whole tick to whichever thread it finds running, and a
// short burst of work is charged or missed at random), and page faults
// (fresh memory touched).
struct Spent {
    double cpu_seconds = 0;
    long long faults = 0;
};

Spent spent(int pid) {
    Spent total;
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process / "task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long nanoseconds = 0;
        if (schedstat >> nanoseconds) total.cpu_seconds += double(nanoseconds) * 1e-9;
    }
    std::ifstream stat(process / "stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::vector<std::string> field((std::istream_iterator<std::string>(fields)), std::istream_iterator<std::string>());
    if (field.size() > 9) total.faults = std::stoll(field[7]) + std::stoll(field[9]);
    return total;
}

// Waits until the pixel differs from `before`; the milliseconds it took, or
// a negative number after two seconds.
double until_changed(Display* display, int x, int y, unsigned long before, Clock::time_point sent) {
    while (Clock::now() - sent < std::chrono::seconds(2)) {
        if (screen_pixel(display, x, y) != before)
            return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
}

// What to send: PID X Y EVENTS motion|KEYSYM.
struct Request {
    int pid = 0;
    int x = 0;
    int y = 0;
    int events = 0;
    std::string kind;
};

Request read_request(char** argv) {
    return {std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5]};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: event_latency PID X Y EVENTS motion|KEYSYM\n");
        return 2;
    }
    const auto [pid, x, y, events, kind] = read_request(argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "event_latency: cannot open the display\n");
        return 2;
    }
    const bool motion = kind == "motion";
    const KeyCode key = motion ? 0 : XKeysymToKeycode(display, XStringToKeysym(kind.c_str()));
    if (!motion && key == 0) {
        std::fprintf(stderr, "event_latency: no key for %s\n", kind.c_str());
        return 2;
    }
    if (motion) {
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XSync(display, False);
    }
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); };
    settle();
    std::vector<double> times;
    Spent start;
    for (int i = 0; i < warm_up + events; ++i) {
        if (i == warm_up) start = spent(pid);
        const unsigned long before = screen_pixel(display, x, y);
        const Clock::time_point sent = Clock::now();
        if (motion) {
            XTestFakeMotionEvent(display, -1, x + (i % 2 == 0 ? 8 : 0), y, 0);
        } else {
            XTestFakeKeyEvent(display, key, True, 0);
            XTestFakeKeyEvent(display, key, False, 0);
        }
        XFlush(display);
        const double ms = until_changed(display, x, y, before, sent);
        if (ms < 0) {
            std::fprintf(stderr, "event_latency: event %d changed nothing at (%d, %d) within 2 s\n", i, x, y);
            return 1;
        }
        if (i >= warm_up) times.push_back(ms);
        settle();
    }
    // The settling after each event is idle; what the program spent is the events'.
    const Spent end = spent(pid);
    const double cpu_ms = (end.cpu_seconds - start.cpu_seconds) * 1000 / events;
    const double faults = double(end.faults - start.faults) / events;
    if (motion) {
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
    }
    XCloseDisplay(display);
    std::sort(times.begin(), times.end());
    std::printf("median %.1f ms  least %.1f ms  most %.1f ms  CPU %.1f ms  faults %.0f per event  (%d events)\n",
                times[times.size() / 2], times.front(), times.back(), cpu_ms, faults, events);
    return 0;
}
