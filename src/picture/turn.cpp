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

// Source rows this far beyond the picture may still be reached by the
// columns where the source may show; they read as transparent.
constexpr double margin = 3.0;

constexpr std::size_t stripe_bytes = std::size_t{512} << 10;

}  // namespace

// Counter-clockwise on screen, where y grows downward: turning back maps an
// output offset (u, v) from the centre to (u cos - v sin, u sin + v cos).
StripeTurn::StripeTurn(int width, int height, int angle, std::uint8_t* out, std::ptrdiff_t stride)
    : width_(width),
      height_(height),
      out_(out),
      stride_(stride),
      size_(turned_size(width, height, angle)) {
    const Rotation r = rotation(normalised(angle));
    cos_ = r.cos;
    sin_ = r.sin;
    inverse_sin_ = 1.0 / r.sin;
    u0_ = 0.5 - size_.width / 2.0;
    columns_.resize(std::size_t(size_.height));
    for (int oy = 0; oy < size_.height; ++oy) {
        columns_[std::size_t(oy)] = find_columns(oy);
    }
}

StripeTurn::Columns StripeTurn::find_columns(int oy) const {
    const double v = v_of(oy);
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    inside_range(width_ / 2.0 - v * sin_, cos_, width_, low, high);
    inside_range(height_ / 2.0 + v * cos_, sin_, height_, low, high);
    if (low > high) {
        return {size_.width, size_.width};
    }
    const int from = int(std::clamp(std::floor(low - u0_), 0.0, double(size_.width)));
    return {from, int(std::clamp(std::ceil(high - u0_) + 1.0, double(from), double(size_.width)))};
}

void StripeTurn::clear_outside() const {
    split_rows(size_.height, std::int64_t{size_.width} * size_.height,
               [&](int, int begin, int end) { clear_outside(begin, end); });
}

void StripeTurn::clear_outside(int begin, int end) const {
    for (int oy = begin; oy < end; ++oy) {
        std::uint8_t* row = out_ + std::ptrdiff_t(oy) * stride_ * 4;
        const Columns c = columns_[std::size_t(oy)];
        std::memset(row, 0, std::size_t(c.from) * 4);
        std::memset(row + std::ptrdiff_t(c.to) * 4, 0, std::size_t(size_.width - c.to) * 4);
    }
}

// Along an output row the source row rises with the column where sin > 0 and
// falls where sin < 0, never the other way, since rounding keeps the order of
// its arguments. So the first column whose source row lies at or beyond the
// whole number `row_limit` in that direction is found from an estimate by a
// step or two of exactly the arithmetic that turn_row() does before it rounds
// down, which leaves the comparison with a whole number unchanged.
int StripeTurn::first_column_beyond(double row_limit, Columns columns, double v) const {
    if (std::isinf(row_limit)) {
        return (row_limit > 0) == (sin_ > 0) ? columns.to : columns.from;
    }
    const double cy = height_ / 2.0;
    const double v_cos = v * cos_;
    const auto beyond = [&](int k) {
        const double sy = cy + ((u0_ + k) * sin_ + v_cos);
        return sin_ > 0 ? sy >= row_limit : sy < row_limit;
    };
    const double estimate = (row_limit - cy - v_cos) * inverse_sin_ - u0_;
    int k = int(std::clamp(std::floor(estimate), double(columns.from), double(columns.to)));
    while (k > columns.from && beyond(k - 1)) {
        --k;
    }
    while (k < columns.to && !beyond(k)) {
        ++k;
    }
    return k;
}

void StripeTurn::draw_stripe(const std::uint8_t* rows, int first, int count) const {
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    const double low = first == 0 ? -unbounded : first;
    const double high = first + count == height_ ? unbounded : first + count;
    // The output rows that the stripe can reach: those between its turned
    // corners, with room for the margins.
    const double top = std::max(low, -margin) - 1.0;
    const double bottom = std::min(high, height_ + margin) + 1.0;
    double v_low = unbounded;
    double v_high = -unbounded;
    for (const double x : {-margin - 1.0, width_ + margin + 1.0}) {
        for (const double y : {top, bottom}) {
            const double v = (y - height_ / 2.0) * cos_ - (x - width_ / 2.0) * sin_;
            v_low = std::min(v_low, v);
            v_high = std::max(v_high, v);
        }
    }
    const double centre = size_.height / 2.0 - 0.5;
    const int begin = int(std::clamp(std::floor(v_low + centre) - 1.0, 0.0, double(size_.height)));
    const int end = int(std::clamp(std::ceil(v_high + centre) + 2.0, double(begin), double(size_.height)));
    const BackTurn back{width_ / 2.0, height_ / 2.0, cos_, sin_};
    for (int oy = begin; oy < end; ++oy) {
        const Columns c = columns_[std::size_t(oy)];
        if (c.from >= c.to) {
            continue;
        }
        const double v = v_of(oy);
        const int from = first_column_beyond(sin_ > 0 ? low : high, c, v);
        const int to = first_column_beyond(sin_ > 0 ? high : low, c, v);
        if (from < to) {
            turn_row(rows, first, width_, height_, back, u0_ + from, v,
                     out_ + (std::ptrdiff_t(oy) * stride_ + from) * 4, to - from);
        }
    }
}

int stripe_rows(int width) {
    return int(std::clamp<std::size_t>(stripe_bytes / (std::size_t(std::max(width, 1)) * 4), 4, 256));
}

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
    if (angle % 90 == 0) {
        split_rows(size.height, work, [&](int, int begin, int end) {
            quarter_turn(source, width, height, angle, out, stride, begin, end);
        });
        return;
    }
    const StripeTurn turn(width, height, angle, out, stride);
    turn.clear_outside();
    const int rows = stripe_rows(width);
    split_rows((height + rows - 1) / rows, work, [&](int, int begin, int end) {
        for (int stripe = begin; stripe < end; ++stripe) {
            const int first = stripe * rows;
            turn.draw_stripe(source + std::size_t(first) * std::size_t(width) * 4, first,
                             std::min(rows, height - first));
        }
    });
}

Picture turn(const Picture& source, int angle) {
    if (normalised(angle) == 0) {
        return source;
    }
    const Size size = checked_turned_size(source.width, source.height, angle);
    PictureWriter out(size.width, size.height);
    turn_pixels(source.rgba.data(), source.width, source.height, angle, out.data(), size.width);
    return out;
}

}  // namespace cobble
