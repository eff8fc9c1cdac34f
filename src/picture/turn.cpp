#include "picture/turn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/row_kernels.h"
#include "picture/size_limits.h"
#include "picture/worker_pool.h"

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

// Square blocks keep both the rows read and the rows written in cache.
constexpr int tile = 64;

void quarter_turn(const std::uint8_t* source, int width, int height, int angle, std::uint8_t* out,
                  std::ptrdiff_t stride, int begin, int end) {
    const int out_width = angle == 180 ? width : height;
    for (int ty = begin; ty < end; ty += tile) {
        for (int tx = 0; tx < out_width; tx += tile) {
            for (int oy = ty; oy < std::min(ty + tile, end); ++oy) {
                std::uint8_t* row = out + std::ptrdiff_t(oy) * stride * 4;
                for (int ox = tx; ox < std::min(tx + tile, out_width); ++ox) {
                    const int sx = angle == 90 ? width - 1 - oy : angle == 180 ? width - 1 - ox : oy;
                    const int sy = angle == 90 ? ox : angle == 180 ? height - 1 - oy : height - 1 - ox;
                    std::memcpy(row + ox * 4, source + (std::size_t(sy) * std::size_t(width) + std::size_t(sx)) * 4,
                                4);
                }
            }
        }
    }
}

// The values of u for which a + b * u lies in [0, limit), widened by a pixel
// to each side so that rounding cannot lose one, as [low, high].
void inside_range(double a, double b, int limit, double& low, double& high) {
    if (std::abs(b) < 1e-12) {
        if (a < -1.0 || a > limit + 1.0) {
            low = std::numeric_limits<double>::infinity();
            high = -low;
        }
        return;
    }
    const double from = (-1.0 - a) / b;
    const double to = (limit + 1.0 - a) / b;
    low = std::max(low, std::min(from, to));
    high = std::min(high, std::max(from, to));
}

// Output columns go in bands of this many, so that the source pixels a band
// reads for one row are still in the nearest cache for the next rows: a whole
// row's back-turned line crosses too many source rows to stay there.
constexpr int band = 128;

void general_turn(const std::uint8_t* source, int width, int height, int angle, std::uint8_t* out,
                  std::ptrdiff_t stride, Size size, int begin, int end) {
    // Counter-clockwise on screen, where y grows downward: turning back maps an
    // output offset (u, v) from the centre to (u cos - v sin, u sin + v cos).
    const Rotation r = rotation(angle);
    const BackTurn back{width / 2.0, height / 2.0, r.cos, r.sin};
    const double u0 = 0.5 - size.width / 2.0;
    const auto v_of = [&](int oy) { return oy + 0.5 - size.height / 2.0; };
    const auto row_of = [&](int oy) { return out + std::ptrdiff_t(oy) * stride * 4; };
    // Columns from[i] .. to[i] - 1 of row begin + i may show the source; the
    // rest is cleared at once.
    std::vector<int> from(std::size_t(end - begin));
    std::vector<int> to(std::size_t(end - begin));
    for (int oy = begin; oy < end; ++oy) {
        const double v = v_of(oy);
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
        inside_range(back.cx - v * r.sin, r.cos, width, low, high);
        inside_range(back.cy + v * r.cos, r.sin, height, low, high);
        int first = size.width;
        int last = size.width;
        if (low <= high) {
            first = int(std::clamp(std::floor(low - u0), 0.0, double(size.width)));
            last = int(std::clamp(std::ceil(high - u0) + 1.0, double(first), double(size.width)));
        }
        from[std::size_t(oy - begin)] = first;
        to[std::size_t(oy - begin)] = last;
        std::memset(row_of(oy), 0, std::size_t(first) * 4);
        std::memset(row_of(oy) + std::ptrdiff_t(last) * 4, 0, std::size_t(size.width - last) * 4);
    }
    for (int left = 0; left < size.width; left += band) {
        for (int oy = begin; oy < end; ++oy) {
            const int first = std::max(from[std::size_t(oy - begin)], left);
            const int last = std::min(to[std::size_t(oy - begin)], left + band);
            if (first < last) {
                turn_row(source, width, height, back, u0 + first, v_of(oy), row_of(oy) + std::ptrdiff_t(first) * 4,
                         last - first);
            }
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

Size checked_turned_size(int width, int height, int angle) {
    const Size size = turned_size(width, height, angle);
    if (!within_size_limits(size.width, size.height)) {
        throw std::invalid_argument("turn: " + std::to_string(width) + "x" + std::to_string(height) + " turned by " +
                                    std::to_string(angle) + " degrees would be " + std::to_string(size.width) +
                                    "x" + std::to_string(size.height) + ", over the limit of " + size_limits_text());
    }
    return size;
}

void turn_pixels(const std::uint8_t* source, int width, int height, int angle, std::uint8_t* out,
                 std::ptrdiff_t stride) {
    angle = normalised(angle);
    const Size size = turned_size(width, height, angle);
    const std::int64_t work = std::int64_t{size.width} * size.height * 4;
    split_rows(size.height, work, [&](int, int begin, int end) {
        if (angle % 90 == 0) {
            quarter_turn(source, width, height, angle, out, stride, begin, end);
        } else {
            general_turn(source, width, height, angle, out, stride, size, begin, end);
        }
    });
}

Picture turn(const Picture& source, int angle) {
    if (normalised(angle) == 0) {
        return source;
    }
    const Size size = checked_turned_size(source.width, source.height, angle);
    Picture out(size.width, size.height);
    turn_pixels(source.rgba.data(), source.width, source.height, angle, out.rgba.data(), size.width);
    return out;
}

}  // namespace cobble
