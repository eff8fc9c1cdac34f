/*
 * Holds the fast resampler to a slow double-precision one written out here. Each case draws a
 * detailed picture, resizes it with both, and counts how many bytes agree to within one step. The
 * reference multiplies colour by alpha, filters across and then down through one shared axis
 * routine, and divides the alpha out again. The two passes differ only in the strides they hand to
 * that routine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "picture/resample.h"
#include "test_pictures.h"

namespace cobble {
namespace {

// A plain double-precision Lanczos-3 resampler, slow and obvious, to hold the
// fast one to: premultiplied alpha, the filter stretched when shrinking,
// windows clipped to the picture and normalised, an unchanged axis skipped.
double lanczos3(double x) {
    // The formula below is 0/0 at zero, which would give NaN; its limit there is 1.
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
    // Shrinking 97 to 48 gives a scale of about 2.02, so the window reaches about 6 source pixels
    // each way. Enlarging keeps the stretch at 1 and the reach at 3.
    const double stretch = std::max(1.0, scale);
    for (int i = 0; i < new_size; ++i) {
        // Pixel centres lie at halves: at scale 2, output pixel 0 is centred on 1.0, midway
        // between source pixels 0 (0.5) and 1 (1.5).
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
                    // Dividing by the sum keeps a flat colour flat at the borders too, where part
                    // of the window falls outside the picture and has no taps.
                    v += w / sum * in[std::size_t(line * line_step + j * step + c)];
                }
                out[std::size_t(line * new_line_step + i * new_step + c)] = v;
            }
        }
    }
    return out;
}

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
        // The second pass steps by the new row length, so the width must change before it runs.
        w = width;
    }
    if (height != source.height) {
        // Going down, the lines are the columns: `w` of them, 4 values apart, with a whole row
        // between consecutive pixels.
        values = filter_axis(values, source.height, height, w, w * 4, 4, w * 4, 4);
    }
    Picture out(width, height);
    // Lanczos weights can be negative, so sums may overshoot either end; they are clamped before
    // rounding.
    const auto byte = [](double v) { return std::uint8_t(std::floor(std::clamp(v, 0.0, 255.0) + 0.5)); };
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        const std::uint8_t a = byte(values[i + 3]);
        // Past this test the unrounded alpha is at least 0.5, so the division below never meets
        // zero.
        if (a > 0) {
            for (std::size_t c = 0; c < 3; ++c) {
                out.rgba[i + c] = byte(values[i + c] / values[i + 3]);
            }
            out.rgba[i + 3] = a;
        }
    }
    return out;
}

struct AccuracyCase {
    int source_width, source_height, width, height;
};

class ResampleAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

// Single-precision sums may round differently from the exact ones, but almost
// every channel value must be within one step of them.
TEST_P(ResampleAccuracy, MatchesTheDoublePrecisionReference) {
    const AccuracyCase c = GetParam();
    const Picture source = testing::detailed_picture(c.source_width, c.source_height, 11);
    const Picture got = resample(source, c.width, c.height);
    const Picture want = reference_resample(source, c.width, c.height);
    // The loop below indexes both pictures by the length of the first, so unequal sizes must stop
    // the test here.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    std::size_t close = 0;
    int worst = 0;
    for (std::size_t i = 0; i < got.rgba.size(); ++i) {
        const int d = std::abs(int(got.rgba[i]) - int(want.rgba[i]));
        close += d <= 1;
        worst = std::max(worst, d);
    }
    // For 48 x 30 there are 5760 channel values, so at most 5 may be further off than one step.
    EXPECT_GE(double(close), 0.999 * double(got.rgba.size())) << "largest difference " << worst;
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResampleAccuracy,
                         ::testing::Values(AccuracyCase{97, 61, 48, 30}, AccuracyCase{97, 61, 31, 23},
                                           AccuracyCase{60, 40, 150, 97}, AccuracyCase{80, 50, 41, 120},
                                           AccuracyCase{33, 90, 70, 90}, AccuracyCase{800, 600, 400, 300},
                                           AccuracyCase{400, 300, 800, 600}, AccuracyCase{1201, 803, 600, 401}));

}  // namespace
}  // namespace cobble
