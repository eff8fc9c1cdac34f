#pragma once

#include <cstdint>

namespace cobble {

// Sizes and rectangles in whole pixels, as the canvas, the redraw and the
// compositor measure them. A rectangle's coordinates are those of its top-left
// pixel; one of zero width or height is empty.
struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Whether `inner` lies within `outer`.
constexpr bool within(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           std::int64_t{inner.left} + inner.width <= std::int64_t{outer.left} + outer.width &&
           std::int64_t{inner.top} + inner.height <= std::int64_t{outer.top} + outer.height;
}

// Whether `inner` lies within a picture of size `box`.
constexpr bool within(const Rect& inner, Size box) { return within(inner, Rect{0, 0, box.width, box.height}); }

// The intersection of two rectangles, empty (zero sized) when they do not meet.
Rect intersection(const Rect& a, const Rect& b);

// The smallest rectangle holding both; an empty one adds nothing.
Rect bounding(const Rect& a, const Rect& b);

// The whole pixels that `r` touches when every coordinate is multiplied by
// `factor`: the device pixels of a canvas rectangle at a device ratio.
Rect scaled_cover(const Rect& r, double factor);

// The part of a box of size `box` whose top-left pixel lies at (left, top) on
// a canvas of size `canvas` that lies on the canvas, in the box's own pixel
// coordinates; empty when none does.
Rect visible_region_at(Size box, std::int64_t left, std::int64_t top, Size canvas);

// visible_region_at() for a box centred at (x, y) as a canvas item is, its
// top-left pixel at (x - width / 2, y - height / 2).
Rect visible_region(Size box, int x, int y, Size canvas);

// A canvas of `canvas` canvas pixels on a screen of `ratio`, in whole device
// pixels, rounded up.
Size device_canvas_size(Size canvas, double ratio);

// Where a picture drawn at device resolution starts along one axis: a
// `device_length` picture centred on the canvas span start .. start + length,
// rounded to the nearest device pixel (halves up). At a ratio of 1 this is
// `start` itself; elsewhere its centre lies within half a device pixel of the
// span's centre.
int device_start(int start, int length, int device_length, double ratio);

// An angle in degrees as 0 to 359. A part brings its angle into that range
// where it changes it; everything that draws takes 0 to 359 only.
constexpr int normalised_angle(int angle) { return ((angle % 360) + 360) % 360; }

}  // namespace cobble
