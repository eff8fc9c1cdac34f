#include "render/stripe_turn.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "pixels/turn_rows.h"
#include "pixels/worker_pool.h"
#include "render/rotation.h"
#include "render/turned_size.h"

namespace cobble {

namespace {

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
StripeTurn::StripeTurn(Size source, int angle, const Rect& region)
    : width_(source.width),
      height_(source.height),
      region_(region),
      size_(turned_size(source.width, source.height, angle)) {
    assert(angle > 0 && angle < 360 && angle % 90 != 0);
    assert(within(region, size_));
    const Rotation r = rotation(angle);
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
        corners[k] = {width_ / 2.0 + (u * cos_ - v * sin_), height_ / 2.0 + (u * sin_ + v * cos_)};
        x_low = std::min(x_low, corners[k].x);
        x_high = std::max(x_high, corners[k].x);
        y_low = std::min(y_low, corners[k].y);
        y_high = std::max(y_high, corners[k].y);
    }
    const auto clamped = [](double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); };
    const int left = clamped(std::floor(x_low) - reach_margin, width_);
    const int top = clamped(std::floor(y_low) - reach_margin, height_);
    const int right = clamped(std::floor(x_high) + reach_margin + 1.0, width_);
    const int bottom = clamped(std::floor(y_high) + reach_margin + 1.0, height_);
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
        const int first = clamped(std::floor(from) - reach_margin, width_);
        const int last = clamped(std::floor(to) + reach_margin + 1.0, width_);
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

void StripeTurn::clear_outside(std::uint8_t* out, std::ptrdiff_t stride) const {
    assert(stride >= region_.width);
    split_rows(region_.height, std::int64_t{region_.width} * region_.height,
               [&](int, int begin, int end) { clear_outside(begin, end, out, stride); });
}

// Rows begin .. end - 1 of the region.
void StripeTurn::clear_outside(int begin, int end, std::uint8_t* out, std::ptrdiff_t stride) const {
    for (int r = begin; r < end; ++r) {
        std::uint8_t* row = out + std::ptrdiff_t(r) * stride * 4;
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

void StripeTurn::draw_stripe(const std::uint8_t* rows, const Rect& held, std::uint8_t* out,
                             std::ptrdiff_t stride) const {
    assert(stride >= region_.width);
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
        return out + (std::ptrdiff_t(oy - region_.top) * stride + (ox - region_.left)) * 4;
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

void StripeTurn::draw_reach(const std::uint8_t* pixels, const Rect& held, std::uint8_t* out,
                            std::ptrdiff_t stride) const {
    assert(within(reach_, held));
    const int rows = stripe_rows(held.width);
    split_rows((reach_.height + rows - 1) / rows, std::int64_t{region_.width} * region_.height * 4,
               [&](int, int begin, int end) {
                   for (int stripe = begin; stripe < end; ++stripe) {
                       const int first = reach_.top + stripe * rows;
                       draw_stripe(
                           pixels + std::ptrdiff_t(first - held.top) * held.width * 4,
                           Rect{held.left, first, held.width, std::min(rows, reach_.top + reach_.height - first)}, out,
                           stride);
                   }
               });
}

int StripeTurn::stripe_rows(int width) {
    return int(std::clamp<std::size_t>(stripe_bytes / (std::size_t(std::max(width, 1)) * 4), 4, 256));
}

}  // namespace cobble
