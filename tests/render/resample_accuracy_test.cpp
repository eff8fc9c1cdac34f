/*
 * Resamples a detailed picture with both resample and test::reference_resample and compares the
 * two results. The sizes are asserted first, so the share is taken only of pictures of equal
 * shape.
 */
#include <gtest/gtest.h>

#include "reference_resample.h"
#include "render/resample.h"
#include "resample_case.h"
#include "test_pictures.h"

namespace cobble {
namespace {

class ResampleAccuracy : public ::testing::TestWithParam<ResampleCase> {};

// Single-precision sums may round differently from the exact ones, but almost
// every channel value must be within one step of them.
TEST_P(ResampleAccuracy, MatchesTheDoublePrecisionReference) {
    const ResampleCase c = GetParam();
    const Picture source = test::detailed_picture(c.source_width, c.source_height, 11);
    const Picture got = resample(source, c.width, c.height);
    const Picture want = test::reference_resample(source, c.width, c.height);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    // The share allows few misses: 5 x 3 pixels have 60 channel values, so there a single miss
    // already fails.
    EXPECT_GE(test::share_within_one(got, want), 0.999);
}

// The pairs shrink both sides, enlarge both, mix the two (80 x 50 to 41 x 120) or keep one side.
INSTANTIATE_TEST_SUITE_P(Sizes, ResampleAccuracy,
                         ::testing::Values(ResampleCase{97, 61, 48, 30}, ResampleCase{97, 61, 31, 23},
                                           ResampleCase{60, 40, 150, 97}, ResampleCase{80, 50, 41, 120},
                                           ResampleCase{33, 90, 70, 90}, ResampleCase{800, 600, 400, 300},
                                           ResampleCase{400, 300, 800, 600}, ResampleCase{1201, 803, 600, 401},
                                           ResampleCase{2000, 3000, 2000, 1}, ResampleCase{1, 7, 5, 3}));

}  // namespace
}  // namespace cobble
