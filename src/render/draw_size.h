#pragma once

#include <string>

#include "pixels/geometry.h"

namespace cobble {

// The sizes one redraw of a placed picture works with. On the canvas a part
// measures `resampled` before it is turned and `shown` after: its item's
// rectangle, which picking measures and the failure rules test. On a screen
// of `ratio` device pixels per canvas pixel it is drawn at `device_resampled`
// and `device_shown`, the same rules applied at that resolution, so that its
// picture reaches the screen's own pixels; at a ratio of 1 both are the same.
struct DrawSize {
    Size resampled;
    Size shown;
    Size device_resampled;
    Size device_shown;
};

// What draw_size() is asked for: a picture of `original` size at the factors
// and angle of its part, named `name` in messages.
struct DrawRequest {
    Size original;
    double scale_x = 1;
    double scale_y = 1;
    int angle = 0;
    double ratio = 1;
    std::string name;
};

// The resampled size is the original's size times the factors, the fraction
// dropped; at device resolution, times the ratio as well. A size below one
// pixel on the canvas fails, whatever the ratio, and so does a size over the
// limit of a drawn picture (size_limits.h) at either resolution. With `at_least_one_pixel` a
// size below one pixel is drawn one pixel wide or high instead, and a size
// over the limits is shrunk, keeping its proportions, until it fits.
DrawSize draw_size(const DrawRequest& request, bool at_least_one_pixel);

// The part of the device picture that a canvas of `canvas` canvas pixels
// shows on a screen of `ratio`, for a part centred at (x, y): its device box
// placed by device_start() on the canvas box, against the canvas at the
// screen's resolution, in the device box's own pixels. At a ratio of 1, the
// part of the canvas box on the canvas.
Rect device_region(const DrawSize& size, int x, int y, double ratio, Size canvas);

}  // namespace cobble
