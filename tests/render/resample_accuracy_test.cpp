#include <gtest/gtest.h>

#include <ostream>

#include "pixels/size_limits.h"

#include "render/resample.h"
#include "reference_resample.h"
#include "test_pictures.h"

namespace cobble {
namespace {

struct AccuracyCase {
    int source_width, source_height, width, height;
};

void PrintTo(const AccuracyCase& c, std::ostream* out) {
    *out << size_text(c.source_width, c.source_height) << " to " << size_text(c.width, c.height);
}

class ResampleAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

// Single-precision sums may round differently from the exact ones, but almost
// every channel value must be within one step of them.
TEST_P(ResampleAccuracy, MatchesTheDoublePrecisionReference) {
    const AccuracyCase c = GetParam();
    const Picture source = test::detailed_picture(c.source_width, c.source_height, 11);
    const Picture got = resample(source, c.width, c.height);
    const Picture want = test::reference_resample(source, c.width, c.height);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_GE(test::share_within_one(got, want), 0.999);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResampleAccuracy,
                         ::testing::Values(AccuracyCase{97, 61, 48, 30}, AccuracyCase{97, 61, 31, 23},
                                           AccuracyCase{60, 40, 150, 97}, AccuracyCase{80, 50, 41, 120},
                                           AccuracyCase{33, 90, 70, 90}, AccuracyCase{800, 600, 400, 300},
                                           AccuracyCase{400, 300, 800, 600}, AccuracyCase{1201, 803, 600, 401},
                                           AccuracyCase{2000, 3000, 2000, 1}, AccuracyCase{1, 7, 5, 3}));

}  // namespace
}  // namespace cobble
