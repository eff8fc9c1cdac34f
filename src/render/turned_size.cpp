#include "render/turned_size.h"

#include <cassert>
#include <cmath>

#include "render/rotation.h"

namespace cobble {

namespace {

// Corners of the turned box that land on whole pixels must not gain a column
// or row from the rounding noise of sin and cos.
constexpr double integer_tolerance = 1e-9;

double snapped(double v) {
    const double nearest = std::round(v);
    return std::abs(v - nearest) < integer_tolerance ? nearest : v;
}

// The extent along one axis of the box of the turned corners, which lie at
// centre +- half_extent.
int span(double centre, double half_extent) {
    return int(std::ceil(snapped(centre + half_extent)) - std::floor(snapped(centre - half_extent)));
}

}  // namespace

Size turned_size(int width, int height, int angle) {
    assert(angle >= 0 && angle < 360);
    if (angle == 0 || angle == 180) {
        return {width, height};
    }
    if (angle == 90 || angle == 270) {
        return {height, width};
    }
    const Rotation r = rotation(angle);
    const double c = std::abs(r.cos);
    const double s = std::abs(r.sin);
    return {span(width / 2.0, (width * c + height * s) / 2.0), span(height / 2.0, (width * s + height * c) / 2.0)};
}

}  // namespace cobble
