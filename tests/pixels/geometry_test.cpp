/*
 * Tests angle normalisation and rectangle containment with tables of inputs and expected answers,
 * each failure printing the input that caused it.
 */
#include "pixels/geometry.h"

#include <gtest/gtest.h>

namespace cobble {
namespace {

TEST(NormalisedAngle, BringsEveryAngleToZeroTo359) {
    // Negative angles need care because C++ remainders keep the sign: -361 % 360 is -1, while the
    // answer wanted is 359.
    const struct {
        int angle, normalised;
    } cases[] = {{0, 0},    {1, 1},     {359, 359}, {360, 0},    {450, 90},   {721, 1},
                 {-1, 359}, {-90, 270}, {-360, 0},  {-361, 359}, {-725, 355}, {36000 + 45, 45}};
    for (const auto& c : cases) {
        EXPECT_EQ(normalised_angle(c.angle), c.normalised) << c.angle;
    }
}

TEST(Within, HoldsARectangleOnlyWhenEverySideIsInside) {
    const Rect outer{10, 20, 30, 40};
    // Touching an edge counts as inside, even for an empty rectangle at the far corner (40, 60).
    // One pixel more does not: left 36 plus width 5 is 41, past the right edge at 40.
    const struct {
        Rect inner;
        bool within;
    } cases[] = {
        {{10, 20, 30, 40}, true},  {{11, 21, 5, 5}, true},    {{39, 59, 1, 1}, true},  {{40, 60, 0, 0}, true},
        {{9, 20, 5, 5}, false},    {{10, 19, 5, 5}, false},   {{36, 20, 5, 5}, false}, {{10, 56, 5, 5}, false},
        {{10, 20, 31, 40}, false}, {{10, 20, 30, 41}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(within(c.inner, outer), c.within)
            << c.inner.left << ", " << c.inner.top << ", " << c.inner.width << " x " << c.inner.height;
    }
    EXPECT_TRUE(within(Rect{0, 0, 7, 3}, Size{7, 3}));
    EXPECT_FALSE(within(Rect{1, 0, 7, 3}, Size{7, 3}));
    // Sides whose sum is beyond int are still compared right.
    EXPECT_FALSE(within(Rect{0, 0, 1, 1}, Rect{2147483000, 0, 2000, 1}));
}

}  // namespace
}  // namespace cobble
