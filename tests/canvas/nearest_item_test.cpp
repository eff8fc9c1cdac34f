/*
 * Runs nearest_item() over a table of rectangle stacks, each with a point and the index expected.
 * One test body serves every row. Rectangles are listed bottom first, so a tie expects the higher
 * index, and an empty list expects nullopt.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "canvas/nearest_item.h"

namespace cobble {
namespace {

struct Pick {
    // Shown on failure, since the test's own name is only "Case" and the row's index.
    const char* what;
    std::vector<Rect> rects;  // bottom first
    int x;
    int y;
    std::optional<std::size_t> nearest;
};

class NearestItem : public ::testing::TestWithParam<Pick> {};

TEST_P(NearestItem, PicksByStraightLineDistanceAndTiesGoToTheTopmost) {
    const Pick& pick = GetParam();
    EXPECT_EQ(nearest_item(pick.rects, pick.x, pick.y), pick.nearest) << pick.what;
}

// Rectangles of the table: a lower one at columns and rows 250 .. 349, one
// over its right part at columns 290 .. 389, a far small one at 790 .. 809.
const Rect lower{250, 250, 100, 100}, upper{290, 250, 100, 100}, far_one{790, 290, 20, 20};

// Distances run to the last column or row covered: {0, 0, 10, 10} ends at 9, so x = 10 is 1 away
// from it and 2 from a rectangle starting at 12. From (40, 5) it is 31 away, while the one at (60,
// 25) has legs of 20 and 20, about 28.3. In the first case at the ends of int, both legs to the
// far rectangle are 2^32 - 1, so the sum of their squares does not fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, NearestItem,
    ::testing::Values(
        Pick{"no items", {}, 0, 0, std::nullopt}, Pick{"one item, however far", {lower}, -100000, 100000, 0},
        Pick{"inside the lower one only", {lower, upper, far_one}, 260, 300, 0},
        Pick{"inside both: the topmost", {lower, upper, far_one}, 300, 300, 1},
        Pick{"inside both, the order swapped", {upper, lower, far_one}, 300, 300, 1},
        Pick{"on the last column of the lower one", {lower, upper}, 349, 251, 1},
        Pick{"the first column past a rectangle is 1 away", {{0, 0, 10, 10}, {12, 0, 10, 10}}, 10, 5, 0},
        Pick{"equally far either side: the topmost", {{0, 0, 10, 10}, {13, 0, 10, 10}}, 11, 5, 1},
        // Straight-line distance, not the sum of the legs nor the longer one.
        Pick{"a diagonal of 28.3 beats a straight 31", {{0, 0, 10, 10}, {60, 25, 10, 10}}, 40, 5, 1},
        Pick{"a straight 10 beats a diagonal of legs 8", {{0, 0, 10, 10}, {27, 13, 10, 10}}, 19, 5, 0},
        Pick{"far from everything, the nearest", {lower, upper, far_one}, 1000, 300, 2},
        Pick{"an empty rectangle counts as its corner", {{5, 5, 0, 0}, {20, 5, 3, 3}}, 6, 6, 0},
        Pick{"at the far ends of int, exactly",
             {{INT_MIN, INT_MIN, 1, 1}, {INT_MAX - 1, INT_MAX - 1, 1, 1}},
             INT_MAX,
             INT_MAX,
             1},
        Pick{"corners at the far ends of int", {{INT_MAX - 1, 0, 1, 1}, {INT_MIN, 0, 1, 1}}, INT_MIN, 0, 1}),
    [](const ::testing::TestParamInfo<Pick>& param) { return "Case" + std::to_string(param.index); });

}  // namespace
}  // namespace cobble
