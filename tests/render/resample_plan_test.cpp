#include "render/resample_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "render/filter_weights.h"
#include "resample_case.h"

namespace cobble {
namespace {

struct OrderCase : ResampleCase {
    PassOrder order;
};

void PrintTo(const OrderCase& c, std::ostream* out) { PrintTo(static_cast<const ResampleCase&>(c), out); }

class PassOrders : public ::testing::TestWithParam<OrderCase> {};

// An axis of unchanged size is not filtered; with both, the cheaper order
// goes first, the vertical pass on a tie.
TEST_P(PassOrders, FollowTheSizesAndTheCost) {
    const OrderCase c = GetParam();
    EXPECT_EQ(pass_order(c.source_width, c.source_height, c.width, c.height), c.order);
    ResamplePlan plan;
    update_plan(plan, c.source_width, c.source_height, c.width, c.height, Rect{0, 0, c.width, c.height});
    EXPECT_EQ(plan.order, c.order);
    EXPECT_EQ(plan.across(), c.width != c.source_width);
    EXPECT_EQ(plan.down(), c.height != c.source_height);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassOrders,
                         ::testing::Values(OrderCase{{40, 30, 40, 30}, PassOrder::copy},
                                           OrderCase{{40, 30, 20, 30}, PassOrder::across_only},
                                           OrderCase{{40, 30, 40, 90}, PassOrder::down_only},
                                           // The same share of each side: a tie.
                                           OrderCase{{8064, 6048, 540, 405}, PassOrder::down_then_across},
                                           OrderCase{{400, 300, 800, 600}, PassOrder::down_then_across},
                                           // Much narrower and taller: filtering across first leaves few columns to
                                           // enlarge down.
                                           OrderCase{{4000, 100, 100, 1000}, PassOrder::across_then_down},
                                           // Much narrower, hardly lower: laying every source row side by side
                                           // costs more than summing down the wide rows.
                                           OrderCase{{4000, 100, 100, 90}, PassOrder::down_then_across},
                                           // The photo one press above fit: the passes' multiply-adds tie within a
                                           // tap, and laying 48 megapixels side by side decides.
                                           OrderCase{{8064, 6048, 545, 409}, PassOrder::down_then_across},
                                           OrderCase{{100, 4000, 90, 100}, PassOrder::down_then_across}));

// The table of a window's pixels is exactly those rows of the whole table,
// with its windows counted from the reach, which is what they read.
void expect_rows_of_whole(const FilterWeights& part, int source_size, int target_size, int from, int reach_from,
                          int reach_size) {
    const FilterWeights whole = lanczos_weights(source_size, target_size);
    ASSERT_EQ(part.taps, whole.taps);
    ASSERT_EQ(part.first.size(), part.weights.size() / std::size_t(part.taps));
    int lowest = reach_size;
    int highest = 0;
    for (std::size_t i = 0; i < part.first.size(); ++i) {
        EXPECT_EQ(part.first[i] + reach_from, whole.first[std::size_t(from) + i]) << i;
        lowest = std::min(lowest, part.first[i]);
        highest = std::max(highest, part.first[i] + part.taps);
        for (int k = 0; k < part.taps; ++k) {
            EXPECT_EQ(part.weights[i * std::size_t(part.taps) + std::size_t(k)],
                      whole.weights[(std::size_t(from) + i) * std::size_t(whole.taps) + std::size_t(k)]);
        }
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, reach_size);
}

// A plan kept from other sizes or another window is the plan made afresh:
// nothing of the old one stays in its tables.
TEST(ResamplePlan, OfAWindowHoldsThoseRowsOfTheWholeTables) {
    struct Case {
        int source_width, source_height, width, height;
        Rect window;
    };
    const Case cases[] = {
        {800, 600, 53, 41, {10, 7, 20, 30}},    {800, 600, 53, 41, {0, 0, 53, 41}},
        {120, 90, 700, 500, {650, 3, 50, 497}}, {120, 90, 700, 500, {300, 200, 1, 1}},
        {3000, 20, 7, 19, {2, 5, 3, 14}},
    };
    ResamplePlan kept;
    for (const Case& c : cases) {
        update_plan(kept, c.source_width, c.source_height, c.width, c.height, c.window);
        ResamplePlan fresh;
        update_plan(fresh, c.source_width, c.source_height, c.width, c.height, c.window);
        EXPECT_EQ(kept.reach, fresh.reach);
        EXPECT_EQ(kept.span, fresh.span);
        EXPECT_EQ(kept.tile_reach, fresh.tile_reach);
        EXPECT_EQ(kept.work, fresh.work);
        expect_rows_of_whole(kept.horizontal, c.source_width, c.width, c.window.left, kept.reach.left,
                             kept.reach.width);
        expect_rows_of_whole(kept.vertical, c.source_height, c.height, c.window.top, kept.reach.top, kept.reach.height);
        // A group of four rows and a tile of columns read no more than the span and the tile reach.
        for (int y = 0; y + 4 <= c.window.height; ++y) {
            EXPECT_LE(
                kept.vertical.first[std::size_t(y) + 3] + kept.vertical.taps - kept.vertical.first[std::size_t(y)],
                kept.span);
        }
        EXPECT_LE(kept.tile_reach, kept.reach.width);
    }
}

}  // namespace
}  // namespace cobble
