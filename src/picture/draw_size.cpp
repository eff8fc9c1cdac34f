/*
 * Turns a picture's original size, scale factors, angle and screen ratio into four sizes:
 * resampled and turned, each in canvas pixels and in screen pixels. draw_size() first floors the
 * products, then either throws or, when at_least_one_pixel is set, raises and shrinks the sides
 * until both resolutions pass the limits. Sides stay doubles until the checks have passed, because
 * NaN or a huge value has no defined conversion to int.
 */
#include "picture/draw_size.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "picture/size_limits.h"

namespace cobble {

namespace {

// Converts to a whole number only below 1e15 in magnitude, since NaN, infinity or a larger value
// might not fit std::int64_t.
std::string size_text(double width, double height) {
    auto whole = [](double v) {
        return std::isfinite(v) && std::fabs(v) < 1e15 ? std::to_string(std::int64_t(v)) : std::to_string(v);
    };
    return whole(width) + " x " + whole(height);
}

// Sides over the limit are refused before they are turned into whole numbers.
bool fits(double width, double height, int angle) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(width <= max_side && height <= max_side)) return false;
    const Size shown = turned_size(int(width), int(height), angle);
    return within_size_limits(shown.width, shown.height);
}

Size whole(double width, double height) { return {int(width), int(height)}; }

}  // namespace

// Scales the span's centre and steps back half the device length, rounding to nearest: start 10,
// length 5, device length 8 and ratio 1.5 give floor(18.75 - 4 + 0.5) = 15.
int device_start(int start, int length, int device_length, double ratio) {
    if (ratio == 1) return start;
    return int(std::floor(ratio * (start + length / 2.0) - device_length / 2.0 + 0.5));
}

DrawSize draw_size(const DrawRequest& request, bool at_least_one_pixel) {
    const double ratio = request.ratio;
    double width = std::floor(request.original.width * request.scale_x);
    double height = std::floor(request.original.height * request.scale_y);
    // At device resolution the factors are applied with the ratio in one
    // product, so that a picture whose size is exactly the ratio times its
    // canvas size is drawn from its own pixels.
    double device_width = std::floor(request.original.width * request.scale_x * ratio);
    // A height of 301 at scale 0.5 and ratio 2 gives 301 here, where doubling the floored 150
    // would give 300.
    double device_height = std::floor(request.original.height * request.scale_y * ratio);
    if (!(width >= 1 && height >= 1)) {
        if (!at_least_one_pixel)
            throw std::runtime_error(request.name + ": cannot draw at " + size_text(width, height) +
                                     " pixels: below one pixel");
        // NaN needs its own test because std::max(NaN, 1.0) returns NaN.
        width = std::isnan(width) ? 1 : std::max(width, 1.0);
        height = std::isnan(height) ? 1 : std::max(height, 1.0);
        device_width = std::floor(width * ratio);
        device_height = std::floor(height * ratio);
    }
    // A screen with fewer pixels than the canvas still shows every part.
    device_width = std::max(device_width, 1.0);
    device_height = std::max(device_height, 1.0);
    const auto both_fit = [&] {
        return fits(width, height, request.angle) && fits(device_width, device_height, request.angle);
    };
    if (!both_fit()) {
        if (!at_least_one_pixel) {
            const bool device = fits(width, height, request.angle);
            throw std::runtime_error(request.name + ": cannot draw at " +
                                     (device ? size_text(device_width, device_height) + " screen pixels"
                                             : size_text(width, height) + " pixels") +
                                     ": over the limit of " + size_limits_text());
        }
        // One division brings the longest side down to about max_side, so the loop below has
        // little left to do. An infinite side becomes NaN here, and std::max with 1.0 first turns
        // that into 1.
        const double shrink = std::max({width, height, device_width, device_height}) / max_side;
        if (shrink > 1) {
            width = std::max(1.0, std::floor(width / shrink));
            height = std::max(1.0, std::floor(height / shrink));
        }
        // Turned sizes can still be over the limits, so both sides lose a tenth a round. Flooring
        // makes each side above 1 strictly smaller (10, 9, 8), so the loop ends at 1 x 1 at the
        // latest.
        for (;;) {
            device_width = std::max(1.0, std::floor(width * ratio));
            device_height = std::max(1.0, std::floor(height * ratio));
            if (both_fit()) break;
            if (width == 1 && height == 1)
                throw std::runtime_error(request.name + ": cannot draw even one pixel at " +
                                         std::to_string(ratio) + " screen pixels a pixel");
            width = std::max(1.0, std::floor(width * 9 / 10));
            height = std::max(1.0, std::floor(height * 9 / 10));
        }
    }
    // both_fit() has held by now, so each side is a whole number from 1 to max_side.
    const Size resampled = whole(width, height);
    const Size device_resampled = whole(device_width, device_height);
    return {resampled, turned_size(resampled.width, resampled.height, request.angle), device_resampled,
            turned_size(device_resampled.width, device_resampled.height, request.angle)};
}

}  // namespace cobble
