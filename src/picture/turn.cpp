#include "picture/turn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

#include "picture/size_limits.h"

namespace cobble {

namespace {

int normalised(int angle) {
    return ((angle % 360) + 360) % 360;
}

// Corners of the turned box that land on whole pixels must not gain a column
// or row from the rounding noise of sin and cos.
constexpr double integer_tolerance = 1e-9;

double snapped(double v) {
    const double nearest = std::round(v);
    return std::abs(v - nearest) < integer_tolerance ? nearest : v;
}

struct Rotation {
    double cos;
    double sin;
};

Rotation rotation(int angle) {
    const double radians = angle * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

// The extent along one axis of the box of the turned corners, which lie at
// centre +- half_extent.
int span(double centre, double half_extent) {
    return int(std::ceil(snapped(centre + half_extent)) - std::floor(snapped(centre - half_extent)));
}

void copy_quarter_turn(const Picture& source, int angle, Picture& out) {
    const int w = source.width;
    const int h = source.height;
    for (int oy = 0; oy < out.height; ++oy) {
        for (int ox = 0; ox < out.width; ++ox) {
            const std::uint8_t* from = angle == 90    ? source.pixel(w - 1 - oy, ox)
                                       : angle == 180 ? source.pixel(w - 1 - ox, h - 1 - oy)
                                                      : source.pixel(oy, h - 1 - ox);
            std::memcpy(out.pixel(ox, oy), from, 4);
        }
    }
}

}  // namespace

Size turned_size(int width, int height, int angle) {
    angle = normalised(angle);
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

Picture turn(const Picture& source, int angle) {
    angle = normalised(angle);
    if (angle == 0) {
        return source;
    }
    const Size size = turned_size(source.width, source.height, angle);
    if (size.width > max_side || size.height > max_side ||
        std::int64_t{size.width} * size.height > max_pixels) {
        throw std::invalid_argument("turn: " + std::to_string(source.width) + "x" + std::to_string(source.height) +
                                    " turned by " + std::to_string(angle) + " degrees would be " +
                                    std::to_string(size.width) + "x" + std::to_string(size.height) +
                                    ", over the picture size limits");
    }
    Picture out(size.width, size.height);
    if (angle % 90 == 0) {
        copy_quarter_turn(source, angle, out);
        return out;
    }
    // Counter-clockwise on screen, where y grows downward: turning back maps an
    // output offset (u, v) from the centre to (u cos - v sin, u sin + v cos).
    const Rotation r = rotation(angle);
    const double source_cx = source.width / 2.0;
    const double source_cy = source.height / 2.0;
    for (int oy = 0; oy < out.height; ++oy) {
        const double v = oy + 0.5 - size.height / 2.0;
        for (int ox = 0; ox < out.width; ++ox) {
            const double u = ox + 0.5 - size.width / 2.0;
            const double sx = std::floor(source_cx + (u * r.cos - v * r.sin));
            const double sy = std::floor(source_cy + (u * r.sin + v * r.cos));
            if (sx >= 0 && sy >= 0 && sx < source.width && sy < source.height) {
                std::memcpy(out.pixel(ox, oy), source.pixel(int(sx), int(sy)), 4);
            }
        }
    }
    return out;
}

}  // namespace cobble
