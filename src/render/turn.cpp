#include "render/turn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "pixels/turn_rows.h"
#include "pixels/size_limits.h"
#include "pixels/worker_pool.h"

namespace cobble {

namespace {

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

// Where the pixel of the turned box at (ox, oy) comes from in a quarter turn.
struct QuarterSource {
    int width, height, angle;
    int x(int ox, int oy) const {
        return angle == 0 ? ox : angle == 90 ? width - 1 - oy : angle == 180 ? width - 1 - ox : oy;
    }
    int y(int ox, int oy) const {
        return angle == 0 ? oy : angle == 90 ? ox : angle == 180 ? height - 1 - oy : height - 1 - ox;
    }
};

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

// The reach of a region is widened by this many pixels on each side against
// the rounding of the turned-back corners.
constexpr double reach_margin = 2.0;

constexpr std::size_t stripe_bytes = std::size_t{512} << 10;

}  // namespace

// Counter-clockwise on screen, where y grows downward: turning back maps an
// output offset (u, v) from the centre to (u cos - v sin, u sin + v cos).
StripeTurn::StripeTurn(int width, int height, int angle, const Rect& region, std::uint8_t* out, std::ptrdiff_t stride)
    : width_(width),
      height_(height),
      region_(region),
      out_(out),
      stride_(stride),
      size_(turned_size(width, height, angle)) {
    const Rotation r = rotation(normalised_angle(angle));
    cos_ = r.cos;
    sin_ = r.sin;
    inverse_sin_ = 1.0 / r.sin;
    u0_ = 0.5 - size_.width / 2.0;
    // The region's corner pixels turned back, widened by a margin against
    // rounding: the turn is affine, so their box holds every pixel between.
    double x_low = std::numeric_limits<double>::infinity();
    double x_high = -x_low;
    double y_low = x_low;
    double y_high = -x_low;
    // In order round the region: top-left, top-right, bottom-right, bottom-left.
    struct Point {
        double x, y;
    };
    Point corners[4];
    const int right_column = region.left + region.width - 1;
    const int bottom_row = region.top + region.height - 1;
    const int columns[4] = {region.left, right_column, right_column, region.left};
    const int rows[4] = {region.top, region.top, bottom_row, bottom_row};
    for (int k = 0; k < 4; ++k) {
        const double u = u0_ + columns[k];
        const double v = v_of(rows[k]);
        corners[k] = {width / 2.0 + (u * cos_ - v * sin_), height / 2.0 + (u * sin_ + v * cos_)};
        x_low = std::min(x_low, corners[k].x);
        x_high = std::max(x_high, corners[k].x);
        y_low = std::min(y_low, corners[k].y);
        y_high = std::max(y_high, corners[k].y);
    }
    const auto clamped = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
    const int left = clamped(std::floor(x_low) - reach_margin, width);
    const int top = clamped(std::floor(y_low) - reach_margin, height);
    const int right = clamped(std::floor(x_high) + reach_margin + 1.0, width);
    const int bottom = clamped(std::floor(y_high) + reach_margin + 1.0, height);
    reach_ = left < right && top < bottom ? Rect{left, top, right - left, bottom - top} : Rect{};
    // The columns of each source row that the turned-back region crosses:
    // the span of the parallelogram of the corners within the row, widened
    // like the reach.
    needed_.resize(std::size_t(reach_.height));
    for (int y = reach_.top; y < reach_.top + reach_.height; ++y) {
        const double low = y - reach_margin + 1.0;
        const double high = y + reach_margin;
        double from = std::numeric_limits<double>::infinity();
        double to = -from;
        for (int k = 0; k < 4; ++k) {
            const Point p = corners[k];
            const Point q = corners[(k + 1) % 4];
            if (p.y >= low && p.y <= high) {
                from = std::min(from, p.x);
                to = std::max(to, p.x);
            }
            for (const double line : {low, high}) {
                if ((p.y - line) * (q.y - line) < 0) {
                    const double x = p.x + (q.x - p.x) * (line - p.y) / (q.y - p.y);
                    from = std::min(from, x);
                    to = std::max(to, x);
                }
            }
        }
        const int first = clamped(std::floor(from) - reach_margin, width);
        const int last = clamped(std::floor(to) + reach_margin + 1.0, width);
        needed_[std::size_t(y - reach_.top)] =
            from <= to ? Columns{std::max(first, reach_.left), std::min(last, reach_.left + reach_.width)} : Columns{};
    }
    columns_.resize(std::size_t(std::max(region.height, 0)));
    for (int oy = region.top; oy < region.top + region.height; ++oy) {
        Columns c = reach_.empty() ? Columns{} : find_columns(oy);
        c.from = std::clamp(c.from, region.left, region.left + region.width);
        c.to = std::clamp(c.to, c.from, region.left + region.width);
        columns_[std::size_t(oy - region.top)] = c;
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
    split_rows(region_.height, std::int64_t{region_.width} * region_.height,
               [&](int, int begin, int end) { clear_outside(begin, end); });
}

// Rows begin .. end - 1 of the region.
void StripeTurn::clear_outside(int begin, int end) const {
    for (int r = begin; r < end; ++r) {
        std::uint8_t* row = out_ + std::ptrdiff_t(r) * stride_ * 4;
        const Columns c = columns_[std::size_t(r)];
        const int right = region_.left + region_.width;
        std::memset(row, 0, std::size_t(c.from - region_.left) * 4);
        std::memset(row + std::ptrdiff_t(c.to - region_.left) * 4, 0, std::size_t(right - c.to) * 4);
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

void StripeTurn::draw_stripe(const std::uint8_t* rows, const Rect& held) const {
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    const int first = held.top;
    const int last = held.top + held.height;
    const double low = first <= reach_.top ? -unbounded : first;
    const double high = last >= reach_.top + reach_.height ? unbounded : last;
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
    const double region_bottom = region_.top + region_.height;
    const int begin = int(std::clamp(std::floor(v_low + centre) - 1.0, double(region_.top), region_bottom));
    const int end = int(std::clamp(std::ceil(v_high + centre) + 2.0, double(begin), region_bottom));
    const BackTurn back{width_ / 2.0, height_ / 2.0, cos_, sin_};
    // The columns of output row oy that the stripe reaches.
    const auto span = [&](int oy) {
        const Columns c = columns_[std::size_t(oy - region_.top)];
        if (c.from >= c.to) {
            return c;
        }
        const double v = v_of(oy);
        return Columns{first_column_beyond(sin_ > 0 ? low : high, c, v),
                       first_column_beyond(sin_ > 0 ? high : low, c, v)};
    };
    const auto at = [&](int oy, int ox) {
        return out_ + (std::ptrdiff_t(oy - region_.top) * stride_ + (ox - region_.left)) * 4;
    };
    // Each output row's piece lies in another page, where the processor does
    // not guess the next writes: they are asked for a few rows ahead, so that
    // turning a row does not wait for memory.
    constexpr int ahead = 3;
    Columns coming[ahead + 1];
    const auto ask = [&](int oy) {
        const Columns c = coming[oy % (ahead + 1)] = span(oy);
        if (c.from < c.to) {
            for (std::ptrdiff_t line = 0; line < std::ptrdiff_t(c.to - c.from) * 4 + 63; line += 64) {
                __builtin_prefetch(at(oy, c.from) + line, 1);
            }
        }
    };
    for (int oy = begin; oy < std::min(begin + ahead, end); ++oy) {
        ask(oy);
    }
    for (int oy = begin; oy < end; ++oy) {
        if (oy + ahead < end) {
            ask(oy + ahead);
        }
        const Columns c = coming[oy % (ahead + 1)];
        if (c.from < c.to) {
            turn_row(rows, held, back, u0_ + c.from, v_of(oy), at(oy, c.from), c.to - c.from);
        }
    }
}

int stripe_rows(int width) {
    return int(std::clamp<std::size_t>(stripe_bytes / (std::size_t(std::max(width, 1)) * 4), 4, 256));
}

int normalised_angle(int angle) { return ((angle % 360) + 360) % 360; }

Size turned_size(int width, int height, int angle) {
    angle = normalised_angle(angle);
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
        throw std::invalid_argument("turn: " + size_text(width, height) + " turned by " + std::to_string(angle) +
                                    " degrees would be " + size_text(size.width, size.height) + ", over the limit of " +
                                    size_limits_text());
    }
    return size;
}

Rect turned_reach(int width, int height, int angle, const Rect& region) {
    angle = normalised_angle(angle);
    if (region.empty()) {
        return {};
    }
    if (angle % 90 != 0) {
        return StripeTurn(width, height, angle, region, nullptr, 0).reach();
    }
    const QuarterSource from{width, height, angle};
    const int right = region.left + region.width - 1;
    const int bottom = region.top + region.height - 1;
    const int x0 = from.x(region.left, region.top), x1 = from.x(right, bottom);
    const int y0 = from.y(region.left, region.top), y1 = from.y(right, bottom);
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
}

void quarter_turn(const std::uint8_t* source, int width, int height, int angle, const Rect& region, std::uint8_t* out,
                  std::ptrdiff_t stride) {
    angle = normalised_angle(angle);
    const Rect reach = turned_reach(width, height, angle, region);
    const QuarterSource from{width, height, angle};
    split_rows(region.height, std::int64_t{region.width} * region.height * 4, [&](int, int begin, int end) {
        for (int ty = begin; ty < end; ty += tile) {
            for (int tx = 0; tx < region.width; tx += tile) {
                for (int r = ty; r < std::min(ty + tile, end); ++r) {
                    std::uint8_t* row = out + std::ptrdiff_t(r) * stride * 4;
                    const int oy = region.top + r;
                    for (int c = tx; c < std::min(tx + tile, region.width); ++c) {
                        const int ox = region.left + c;
                        const std::size_t at = std::size_t(from.y(ox, oy) - reach.top) * std::size_t(reach.width) +
                                               std::size_t(from.x(ox, oy) - reach.left);
                        std::memcpy(row + c * 4, source + at * 4, 4);
                    }
                }
            }
        }
    });
}

Picture turn(const Picture& source, int angle) {
    angle = normalised_angle(angle);
    if (angle == 0) {
        return source;
    }
    const Size size = checked_turned_size(source.width, source.height, angle);
    PictureWriter out(size.width, size.height);
    const Rect whole{0, 0, size.width, size.height};
    if (angle % 90 == 0) {
        quarter_turn(source.rgba.data(), source.width, source.height, angle, whole, out.data(), size.width);
        return out;
    }
    const StripeTurn turn(source.width, source.height, angle, whole, out.data(), size.width);
    turn.clear_outside();
    const int rows = stripe_rows(source.width);
    split_rows((source.height + rows - 1) / rows, std::int64_t{size.width} * size.height * 4,
               [&](int, int begin, int end) {
                   for (int stripe = begin; stripe < end; ++stripe) {
                       const int first = stripe * rows;
                       turn.draw_stripe(source.pixel(0, first),
                                        Rect{0, first, source.width, std::min(rows, source.height - first)});
                   }
               });
    return out;
}

}  // namespace cobble
