/*
 * Plain arithmetic on spans, with no shared state: the rectangle functions compare or scale edges,
 * then turn them back into a start and a length. Sums of a start and a length are taken in 64 bits
 * or in double, since they can exceed int when both parts fit.
 */
#include "pixels/geometry.h"

#include <algorithm>
#include <cmath>

namespace cobble {

Rect intersection(const Rect& a, const Rect& b) {
    const std::int64_t left = std::max(a.left, b.left);
    const std::int64_t top = std::max(a.top, b.top);
    const std::int64_t right = std::min(std::int64_t{a.left} + a.width, std::int64_t{b.left} + b.width);
    const std::int64_t bottom = std::min(std::int64_t{a.top} + a.height, std::int64_t{b.top} + b.height);
    // Rectangles that merely share an edge have right == left here, so they count as not meeting.
    if (right <= left || bottom <= top) return {};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

Rect bounding(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int left = std::min(a.left, b.left);
    const int top = std::min(a.top, b.top);
    const std::int64_t right = std::max(std::int64_t{a.left} + a.width, std::int64_t{b.left} + b.width);
    const std::int64_t bottom = std::max(std::int64_t{a.top} + a.height, std::int64_t{b.top} + b.height);
    return {left, top, int(right - left), int(bottom - top)};
}

// The far edge is rounded up by itself, not the width: left 1, width 1 at 1.5 covers 1 to 3, two
// pixels.
Rect scaled_cover(const Rect& r, double factor) {
    const int left = int(std::floor(r.left * factor));
    const int top = int(std::floor(r.top * factor));
    return {left, top, int(std::ceil((double(r.left) + r.width) * factor)) - left,
            int(std::ceil((double(r.top) + r.height) * factor)) - top};
}

Rect visible_region_at(Size box, std::int64_t left, std::int64_t top, Size canvas) {
    const std::int64_t from_x = std::clamp<std::int64_t>(-left, 0, box.width);
    // With from_x as the lower bound the width cannot turn negative: a box 20 wide at left -50
    // gives 20 and 20, so zero.
    const std::int64_t to_x = std::clamp<std::int64_t>(canvas.width - left, from_x, box.width);
    const std::int64_t from_y = std::clamp<std::int64_t>(-top, 0, box.height);
    const std::int64_t to_y = std::clamp<std::int64_t>(canvas.height - top, from_y, box.height);
    return {int(from_x), int(from_y), int(to_x - from_x), int(to_y - from_y)};
}

Rect visible_region(Size box, int x, int y, Size canvas) {
    return visible_region_at(box, std::int64_t{x} - box.width / 2, std::int64_t{y} - box.height / 2, canvas);
}

Size device_canvas_size(Size canvas, double ratio) {
    return {int(std::ceil(canvas.width * ratio)), int(std::ceil(canvas.height * ratio))};
}

int device_start(int start, int length, int device_length, double ratio) {
    if (ratio == 1) return start;
    // Floor after adding 0.5 rounds halves up below zero too, where std::round would go away from
    // zero.
    return int(std::floor(ratio * (start + length / 2.0) - device_length / 2.0 + 0.5));
}

}  // namespace cobble
