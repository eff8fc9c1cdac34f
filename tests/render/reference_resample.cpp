/*
 * Scales a picture by summing weighted source pixels directly in double precision, and scores how
 * near another result comes to it. Colours are multiplied by alpha, each axis whose size changes
 * is filtered, width before height, and only then are the values divided by alpha and rounded.
 * Nothing is rounded to bytes between the two passes.
 */
#include "reference_resample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

namespace cobble::test {

namespace {

double lanczos3(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    if (std::abs(x) >= 3.0) {
        return 0.0;
    }
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Filters `count` lines of `in` (one value per channel per pixel) along an
// axis where consecutive pixels are `step` values apart and lines `line_step`.
std::vector<double> filter_axis(const std::vector<double>& in, int size, int new_size, int lines, int step,
                                int line_step, int new_step, int new_line_step) {
    std::vector<double> out(std::size_t(new_size) * std::size_t(lines) * 4);
    const double scale = double(size) / new_size;
    const double stretch = std::max(1.0, scale);
    for (int i = 0; i < new_size; ++i) {
        // At 100 to 50, scale and stretch are 2, so target pixel 0 has its centre at 1.0 and takes
        // source pixels 0 to 6: pixel 6 lies at 5.5 / 2 = 2.75, pixel 7 at 3.25.
        const double centre = (i + 0.5) * scale;
        std::vector<std::pair<int, double>> taps;
        double sum = 0;
        for (int j = 0; j < size; ++j) {
            const double d = (j + 0.5 - centre) / stretch;
            if (std::abs(d) < 3.0) {
                taps.emplace_back(j, lanczos3(d));
                sum += taps.back().second;
            }
        }
        for (int line = 0; line < lines; ++line) {
            for (int c = 0; c < 4; ++c) {
                double v = 0;
                for (const auto& [j, w] : taps) {
                    // Dividing by the sum keeps a flat area flat, also where the picture's edge
                    // cuts the window short.
                    v += w / sum * in[std::size_t(line * line_step + j * step + c)];
                }
                out[std::size_t(line * new_line_step + i * new_step + c)] = v;
            }
        }
    }
    return out;
}

}  // namespace

Picture reference_resample(const Picture& source, int width, int height) {
    std::vector<double> values(source.rgba.size());
    for (std::size_t i = 0; i < values.size(); i += 4) {
        const double a = source.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            values[i + c] = source.rgba[i + c] * a;
        }
        values[i + 3] = a;
    }
    int w = source.width;
    if (width != w) {
        values = filter_axis(values, w, width, source.height, 4, w * 4, 4, width * 4);
        w = width;
    }
    if (height != source.height) {
        values = filter_axis(values, source.height, height, w, w * 4, 4, w * 4, 4);
    }
    PictureWriter out(width, height);
    const auto byte = [](double v) { return std::uint8_t(std::floor(std::clamp(v, 0.0, 255.0) + 0.5)); };
    std::uint8_t* bytes = out.data();
    for (std::size_t i = 0; i < out.size(); i += 4) {
        const std::uint8_t a = byte(values[i + 3]);
        for (std::size_t c = 0; c < 3; ++c) {
            // An alpha that rounds to 0 gives black and skips the division; otherwise the
            // unrounded alpha is at least 0.5 and divides.
            bytes[i + c] = a > 0 ? byte(values[i + c] / values[i + 3]) : 0;
        }
        bytes[i + 3] = a;
    }
    return out;
}

double share_within_one(const Picture& got, const Picture& want) {
    std::size_t close = 0;
    for (std::size_t i = 0; i < got.rgba.size(); ++i) {
        close += std::abs(int(got.rgba[i]) - int(want.rgba[i])) <= 1;
    }
    return double(close) / double(got.rgba.size());
}

}  // namespace cobble::test
