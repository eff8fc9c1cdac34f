#include "render/draw_size.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "pixels/size_limits.h"
#include "render/turned_size.h"

namespace cobble {

namespace {

// A size in messages, also when it is not a whole number of pixels.
std::string size_words(double width, double height) {
    auto whole = [](double v) {
        return std::isfinite(v) && std::fabs(v) < 1e15 ? std::to_string(std::int64_t(v)) : std::to_string(v);
    };
    return whole(width) + " x " + whole(height);
}

// The sizes of a picture resampled to `width` x `height` canvas pixels and
// `device_width` x `device_height` device pixels, when both and their turned
// boxes are within the limit. Sides over the limit are refused before they
// are turned into whole numbers; a device size equal to the canvas size is
// turned once.
std::optional<DrawSize> sizes_within_limit(double width, double height, double device_width, double device_height,
                                           int angle) {
    if (!within_draw_limits(width, height) || !within_draw_limits(device_width, device_height)) return std::nullopt;
    DrawSize size;
    size.resampled = {int(width), int(height)};
    size.shown = turned_size(size.resampled.width, size.resampled.height, angle);
    size.device_resampled = {int(device_width), int(device_height)};
    size.device_shown = size.device_resampled == size.resampled
                            ? size.shown
                            : turned_size(size.device_resampled.width, size.device_resampled.height, angle);
    if (!within_draw_limits(size.shown.width, size.shown.height) ||
        !within_draw_limits(size.device_shown.width, size.device_shown.height))
        return std::nullopt;
    return size;
}

}  // namespace

Rect device_region(const DrawSize& size, int x, int y, double ratio, Size canvas) {
    const int left = x - size.shown.width / 2;
    const int top = y - size.shown.height / 2;
    return visible_region_at(size.device_shown, device_start(left, size.shown.width, size.device_shown.width, ratio),
                             device_start(top, size.shown.height, size.device_shown.height, ratio),
                             device_canvas_size(canvas, ratio));
}

DrawSize draw_size(const DrawRequest& request, bool at_least_one_pixel) {
    const double ratio = request.ratio;
    double width = std::floor(request.original.width * request.scale_x);
    double height = std::floor(request.original.height * request.scale_y);
    // At device resolution the factors are applied with the ratio in one
    // product, so that a picture whose size is exactly the ratio times its
    // canvas size is drawn from its own pixels.
    double device_width = std::floor(request.original.width * request.scale_x * ratio);
    double device_height = std::floor(request.original.height * request.scale_y * ratio);
    if (!(width >= 1 && height >= 1)) {
        if (!at_least_one_pixel)
            throw std::runtime_error(request.name + ": cannot draw at " + size_words(width, height) +
                                     " pixels: below one pixel");
        width = std::isnan(width) ? 1 : std::max(width, 1.0);
        height = std::isnan(height) ? 1 : std::max(height, 1.0);
        device_width = std::floor(width * ratio);
        device_height = std::floor(height * ratio);
    }
    // A screen with fewer pixels than the canvas still shows every part.
    device_width = std::max(device_width, 1.0);
    device_height = std::max(device_height, 1.0);
    if (auto size = sizes_within_limit(width, height, device_width, device_height, request.angle)) return *size;
    if (!at_least_one_pixel) {
        const bool device = sizes_within_limit(width, height, width, height, request.angle).has_value();
        throw std::runtime_error(request.name + ": cannot draw at " +
                                 (device ? size_words(device_width, device_height) + " screen pixels"
                                         : size_words(width, height) + " pixels") +
                                 ": over the limit of " + draw_limits_text());
    }
    const double shrink = std::max({width, height, device_width, device_height}) / max_drawn_side;
    if (shrink > 1) {
        width = std::max(1.0, std::floor(width / shrink));
        height = std::max(1.0, std::floor(height / shrink));
    }
    for (;;) {
        device_width = std::max(1.0, std::floor(width * ratio));
        device_height = std::max(1.0, std::floor(height * ratio));
        if (auto size = sizes_within_limit(width, height, device_width, device_height, request.angle)) return *size;
        if (width == 1 && height == 1)
            throw std::runtime_error(request.name + ": cannot draw even one pixel at " + std::to_string(ratio) +
                                     " screen pixels a pixel");
        width = std::max(1.0, std::floor(width * 9 / 10));
        height = std::max(1.0, std::floor(height * 9 / 10));
    }
}

}  // namespace cobble
