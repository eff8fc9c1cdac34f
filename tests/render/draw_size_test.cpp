#include "render/draw_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>

#include "pixels/size_limits.h"

namespace cobble {

void PrintTo(const Size& size, std::ostream* out) { *out << size.width << " x " << size.height; }

namespace {

// A part's sizes on the canvas and on a screen of `ratio` device pixels per
// canvas pixel, and where its device picture starts when its canvas box
// starts at (`left`, `top`).
struct DeviceCase {
    std::string name;
    Size original;
    double scale_x;
    double scale_y;
    int angle;
    double ratio;
    Size resampled;
    Size shown;
    Size device_resampled;
    Size device_shown;
    int left;
    int top;
    int device_left;
    int device_top;
};

void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }

class DeviceSizes : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceSizes, FollowTheCanvasRulesAtTheScreensResolution) {
    const DeviceCase& c = GetParam();
    const DrawSize size = draw_size({c.original, c.scale_x, c.scale_y, c.angle, c.ratio, "p.png"}, false);
    EXPECT_EQ(size.resampled, c.resampled);
    EXPECT_EQ(size.shown, c.shown);
    EXPECT_EQ(size.device_resampled, c.device_resampled);
    EXPECT_EQ(size.device_shown, c.device_shown);
    EXPECT_EQ(device_start(c.left, c.shown.width, c.device_shown.width, c.ratio), c.device_left);
    EXPECT_EQ(device_start(c.top, c.shown.height, c.device_shown.height, c.ratio), c.device_top);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceSizes,
    ::testing::Values(
        // At a ratio of 1 the screen's pixels are the canvas's.
        DeviceCase{
            "HalfAtOne", {300, 200}, 0.5, 0.5, 0, 1, {150, 100}, {150, 100}, {150, 100}, {150, 100}, 75, 100, 75, 100},
        DeviceCase{"UpThenDownAtOne",
                   {200, 100},
                   0.49995,
                   0.49995,
                   0,
                   1,
                   {99, 49},
                   {99, 49},
                   {99, 49},
                   {99, 49},
                   101,
                   126,
                   101,
                   126},
        DeviceCase{"OneDegreeAtOne",
                   {300, 200},
                   0.5,
                   0.5,
                   1,
                   1,
                   {150, 100},
                   {152, 104},
                   {150, 100},
                   {152, 104},
                   74,
                   98,
                   74,
                   98},
        // At 2 a picture at half size is drawn from its own pixels, its
        // box exactly twice the canvas box.
        DeviceCase{
            "HalfAtTwo", {300, 200}, 0.5, 0.5, 0, 2, {150, 100}, {150, 100}, {300, 200}, {300, 200}, 75, 100, 150, 200},
        DeviceCase{"QuarterTurnAtTwo",
                   {300, 200},
                   0.5,
                   0.5,
                   90,
                   2,
                   {150, 100},
                   {100, 150},
                   {300, 200},
                   {200, 300},
                   100,
                   75,
                   200,
                   150},
        // The dropped half of 301 x 201 reaches the screen at 2: 150.5
        // canvas pixels are 301 device pixels. The device box is one pixel
        // wider than twice the canvas box, centred within half a pixel.
        DeviceCase{"HalvesAtTwo",
                   {301, 201},
                   0.5,
                   0.5,
                   0,
                   2,
                   {150, 100},
                   {150, 100},
                   {301, 201},
                   {301, 201},
                   75,
                   100,
                   150,
                   200},
        DeviceCase{"HalvesAtOneAndAHalf",
                   {301, 201},
                   0.5,
                   0.5,
                   0,
                   1.5,
                   {150, 100},
                   {150, 100},
                   {225, 150},
                   {225, 150},
                   75,
                   100,
                   113,
                   150},
        // 187.5 x 125 device pixels, 187 x 125 turned by 1 degree.
        DeviceCase{"OneDegreeAtOneAndAQuarter",
                   {300, 200},
                   0.5,
                   0.5,
                   1,
                   1.25,
                   {150, 100},
                   {152, 104},
                   {187, 125},
                   {191, 129},
                   74,
                   98,
                   92,
                   123},
        DeviceCase{"OwnWidthTurnedAtOneAndAHalf",
                   {200, 100},
                   0.55,
                   0.5,
                   270,
                   1.5,
                   {110, 50},
                   {50, 110},
                   {165, 75},
                   {75, 165},
                   125,
                   95,
                   188,
                   143},
        // Places left of and above the canvas.
        DeviceCase{"OffTheCanvasAtTwo",
                   {202, 102},
                   0.5,
                   0.5,
                   0,
                   2,
                   {101, 51},
                   {101, 51},
                   {202, 102},
                   {202, 102},
                   -30,
                   -20,
                   -60,
                   -40},
        // At the edge of the failure rules: one canvas pixel wide, which a
        // screen at 1.5 draws one device pixel wide and at 2 two.
        DeviceCase{"OnePixelWideAtOneAndAHalf",
                   {2, 40},
                   0.5,
                   0.5,
                   0,
                   1.5,
                   {1, 20},
                   {1, 20},
                   {1, 30},
                   {1, 30},
                   150,
                   140,
                   225,
                   210},
        DeviceCase{
            "OnePixelWideAtTwo", {2, 40}, 0.5, 0.5, 0, 2, {1, 20}, {1, 20}, {2, 40}, {2, 40}, 150, 140, 300, 280}),
    [](const auto& row) { return row.param.name; });

TEST(DeviceSizes, BelowOneCanvasPixelFailsWhateverTheRatio) {
    // 1 x 40 at half size is 0 canvas pixels wide, though a screen at 2
    // could show it one device pixel wide.
    for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
        try {
            draw_size({{1, 40}, 0.5, 0.5, 0, ratio, "thin.png"}, false);
            ADD_FAILURE() << "drawn at ratio " << ratio;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "thin.png: cannot draw at 0 x 20 pixels: below one pixel");
        }
    }
    // Drawn at least one pixel wide, it is that pixel at the screen's resolution.
    const DrawSize forced = draw_size({{1, 40}, 0.5, 0.5, 0, 2, "thin.png"}, true);
    EXPECT_EQ(forced.resampled, (Size{1, 20}));
    EXPECT_EQ(forced.device_resampled, (Size{2, 40}));
}

TEST(DeviceSizes, OverTheLimitsOnTheScreenFailsOrShrinksToFit) {
    // Within the limits on the canvas, twice over them on the screen.
    const DrawRequest request{{max_drawn_side, 10}, 1, 1, 0, 2, "wide.png"};
    EXPECT_THROW(
        {
            try {
                draw_size(request, false);
            } catch (const std::runtime_error& error) {
                EXPECT_NE(std::string(error.what())
                              .find("wide.png: cannot draw at " + std::to_string(2 * max_drawn_side) +
                                    " x 20 screen pixels: over the limit"),
                          std::string::npos)
                    << error.what();
                throw;
            }
        },
        std::runtime_error);
    const DrawSize shrunk = draw_size(request, true);
    EXPECT_LE(shrunk.device_shown.width, max_drawn_side);
    EXPECT_EQ(shrunk.device_resampled.width, 2 * shrunk.resampled.width);
    EXPECT_LT(shrunk.resampled.width, max_drawn_side);
}

// Over a sweep of sizes, factors and angles: the device box lies centred on
// the canvas box to within half a device pixel. Its sides differ from the
// ratio times the canvas box's by the rounding of the resampled size (less
// than the ratio) and of the turned box's ends (less than a pixel each, on
// the screen and on the canvas): less than twice the ratio plus two.
TEST(DeviceSizes, DevicePicturesStayCentredOnTheCanvasBox) {
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> side(2, 900);
    std::uniform_real_distribution<double> factor(0.1, 3.0);
    std::uniform_int_distribution<int> angle(0, 359);
    std::uniform_int_distribution<int> place(-500, 1500);
    for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (int i = 0; i < 2000; ++i) {
            const DrawRequest request{
                {side(random), side(random)}, factor(random), factor(random), angle(random), ratio, "p.png"};
            DrawSize size;
            try {
                size = draw_size(request, false);
            } catch (const std::runtime_error&) {
                continue;  // below one pixel
            }
            const int left = place(random);
            const int top = place(random);
            const int device_left = device_start(left, size.shown.width, size.device_shown.width, ratio);
            const int device_top = device_start(top, size.shown.height, size.device_shown.height, ratio);
            const auto off_centre = [ratio](int start, int length, int device, int device_length) {
                return std::abs(device + device_length / 2.0 - ratio * (start + length / 2.0));
            };
            SCOPED_TRACE(::testing::Message()
                         << request.original.width << " x " << request.original.height << " at " << request.scale_x
                         << ", " << request.scale_y << ", " << request.angle << " degrees, ratio " << ratio);
            EXPECT_LE(off_centre(left, size.shown.width, device_left, size.device_shown.width), 0.5);
            EXPECT_LE(off_centre(top, size.shown.height, device_top, size.device_shown.height), 0.5);
            EXPECT_LT(std::abs(size.device_shown.width - ratio * size.shown.width), 2 * ratio + 2);
            EXPECT_LT(std::abs(size.device_shown.height - ratio * size.shown.height), 2 * ratio + 2);
            if (request.angle % 90 == 0) {
                // Unturned, only the resampled size's rounding is left.
                EXPECT_GT(size.device_shown.width, ratio * size.shown.width - 1);
                EXPECT_LT(size.device_shown.width, ratio * size.shown.width + ratio);
                EXPECT_GT(size.device_shown.height, ratio * size.shown.height - 1);
                EXPECT_LT(size.device_shown.height, ratio * size.shown.height + ratio);
            }
            if (ratio == 1) {
                EXPECT_EQ(size.device_shown, size.shown);
                EXPECT_EQ(device_left, left);
            }
        }
    }
}

}  // namespace
}  // namespace cobble
