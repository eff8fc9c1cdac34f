// Times the editor's launch to its first painted frame, as the user sees it:
// starts the program, waits for its top-level window to be mapped, and reads
// one pixel of the screen until a part has been painted there. The wait for
// the window takes no CPU time, which on two cores would be taken from the
// program: only once it is mapped is the pixel read, every half millisecond.
//
//   first_frame PROGRAM X Y
//
// X, Y: a screen point inside a start-up part (the window opens at the
// screen's origin without a window manager). Prints the milliseconds, and
// with FIRST_FRAME_PEAK set in the environment also the program's peak
// memory until then (VmHWM), in MiB, on standard error.

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "screen_pixel.h"

namespace {

void print_peak(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) std::fprintf(stderr, "peak %.1f MiB\n", std::atof(line.c_str() + 6) / 1024.0);
    }
}

// Waits until a window is mapped on the root window, or until `deadline`;
// returns whether one was.
bool wait_for_a_window(Display* display, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify) return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, int(left.count()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: first_frame PROGRAM X Y\n");
        return 2;
    }
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame: cannot open the display\n");
        return 2;
    }
    const unsigned long before = screen_pixel(display, x, y);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    // The screen is empty (black) before the window maps; the canvas is
    // "#fdf5e6" before the parts are painted. A part's pixel is neither.
    const unsigned long canvas_background = 0xfdf5e6;
    const auto deadline = start + std::chrono::seconds(10);
    bool painted = false;
    wait_for_a_window(display, deadline);
    while (!painted && std::chrono::steady_clock::now() < deadline) {
        const unsigned long now = screen_pixel(display, x, y);
        painted = now != before && (now & 0xffffff) != canvas_background;
        if (!painted) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (painted && std::getenv("FIRST_FRAME_PEAK")) print_peak(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!painted) {
        std::fprintf(stderr, "first_frame: nothing painted at (%d, %d) within 10 s\n", x, y);
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
