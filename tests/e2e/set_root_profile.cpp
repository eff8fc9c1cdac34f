// Sets the root window's _ICC_PROFILE property (CARDINAL, format 8) of the X
// server in DISPLAY to the bytes of a file, as a desktop does for a
// calibrated screen, for the end-to-end tests of the display's profile.
//
//   set_root_profile FILE

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
        return 1;
    }
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_ICC_PROFILE", False), XA_CARDINAL, 8,
                    PropModeReplace, bytes.data(), int(bytes.size()));
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
