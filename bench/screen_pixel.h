#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The pixel of the screen at (x, y), as the X server holds it; 0 when it
// cannot be read.
inline unsigned long screen_pixel(Display* display, int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}
