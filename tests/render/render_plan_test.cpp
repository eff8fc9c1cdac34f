#include "render/render_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "pixels/size_limits.h"
#include "render/render.h"
#include "render/turned_size.h"
#include "test_pictures.h"

namespace cobble {
namespace {

// A quarter turn's reach is exactly the source pixels its region's pixels
// come from; no turn's is the region itself.
TEST(RenderPlan, QuarterTurnsReachExactlyWhatTheRegionShows) {
    const Size source{7, 5};
    const Size target{30, 20};
    const Rect region{2, 5, 4, 3};
    const struct {
        int angle;
        TurnKind turn;
        Size box;
        Rect reach;
    } cases[] = {
        {0, TurnKind::none, {30, 20}, region},
        {90, TurnKind::quarter, {20, 30}, {22, 2, 3, 4}},
        {180, TurnKind::quarter, {30, 20}, {24, 12, 4, 3}},
        {270, TurnKind::quarter, {20, 30}, {5, 14, 3, 4}},
    };
    for (const auto& c : cases) {
        const RenderPlan plan(source, target, c.angle, region);
        EXPECT_EQ(plan.turn(), c.turn) << c.angle;
        EXPECT_EQ(plan.box(), c.box) << c.angle;
        EXPECT_EQ(plan.reach(), c.reach) << c.angle;
    }
}

// The reach of a free angle holds every pixel of the resampled picture that
// a pixel of the region turns back onto, in the columns its row says are
// needed; it is empty for an empty region and for one that lies clear of the
// picture.
TEST(RenderPlan, AFreeAngleReachesEveryPixelTheRegionTurnsBackOnto) {
    const Size target{61, 37};
    int reached = 0;
    for (const int angle : {1, 30, 89, 91, 200, 315, 359}) {
        const Size box = turned_size(target.width, target.height, angle);
        const double radians = angle * std::numbers::pi / 180;
        const double c = std::cos(radians), s = std::sin(radians);
        for (const Rect region : {Rect{0, 0, box.width, box.height}, Rect{box.width / 3, box.height / 4, 9, 11},
                                  Rect{0, 0, 2, 2}, Rect{5, 5, 0, 4}}) {
            const RenderPlan plan({100, 100}, target, angle, region);
            ASSERT_EQ(plan.turn(), TurnKind::free);
            const Rect reach = plan.reach();
            ASSERT_TRUE(within(reach, target)) << angle;
            for (int oy = region.top; oy < region.top + region.height; ++oy) {
                for (int ox = region.left; ox < region.left + region.width; ++ox) {
                    const double u = ox + 0.5 - box.width / 2.0;
                    const double v = oy + 0.5 - box.height / 2.0;
                    const int x = int(std::floor(target.width / 2.0 + (u * c - v * s)));
                    const int y = int(std::floor(target.height / 2.0 + (u * s + v * c)));
                    if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
                    ++reached;
                    ASSERT_TRUE(within(Rect{x, y, 1, 1}, reach)) << angle << ": (" << ox << ", " << oy << ")";
                    const StripeTurn::Columns needed = plan.stripe_turn().needed(y);
                    ASSERT_TRUE(x >= needed.from && x < needed.to) << angle << ": (" << ox << ", " << oy << ")";
                }
            }
            if (region.empty()) {
                EXPECT_TRUE(reach.empty()) << angle;
            }
        }
    }
    EXPECT_GT(reached, 7 * 61 * 37 * 9 / 10);
    // The corners of the box of a thin picture at 45 degrees lie far from it.
    const Size thin{61, 3};
    const Size box = turned_size(thin.width, thin.height, 45);
    EXPECT_TRUE(RenderPlan({100, 100}, thin, 45, Rect{0, 0, 6, 6}).reach().empty());
    EXPECT_TRUE(RenderPlan({100, 100}, thin, 45, Rect{box.width - 6, box.height - 6, 6, 6}).reach().empty());
    EXPECT_FALSE(RenderPlan({100, 100}, thin, 45, Rect{box.width / 2 - 3, box.height / 2 - 3, 6, 6}).reach().empty());
}

// The plan checks the sizes it is made of, naming them; a region is not
// checked until it is drawn.
TEST(RenderPlan, RefusesTheSizesADrawnPictureCannotHave) {
    const std::string limits = "a drawn picture must be at least 1 x 1 and at most 1048576 pixels a side";
    const struct {
        Size source;
        Size target;
        int angle;
        std::string message;
    } cases[] = {
        {{10, 10}, {-3, 5}, 0, "render: cannot draw -3 x 5 turned by 0 degrees (0 x 0): " + limits},
        {{10, 10}, {5, 0}, 270, "render: cannot draw 5 x 0 turned by 270 degrees (0 x 0): " + limits},
        {{10, 10},
         {1000000, 600000},
         30,
         "render: cannot draw 1000000 x 600000 turned by 30 degrees (1166026 x 1019616): " + limits},
        {{0, 4}, {5, 5}, 0, "render: the source picture is empty (0 x 4)"},
    };
    for (const auto& c : cases) {
        try {
            const RenderPlan plan(c.source, c.target, c.angle, Rect{});
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // At the limit itself a picture is drawn.
    EXPECT_EQ(RenderPlan({10, 10}, {max_drawn_side, 3}, 90, Rect{0, 0, 3, 3}).box(), (Size{3, max_drawn_side}));
}

// Below the part, angles are 0 to 359 and outputs at least a region wide;
// the build that checks asserts stops at anything else. A build without
// asserts (Release) has nothing to stop it, so the test is only there.
#ifndef NDEBUG
TEST(RenderPlanDeathTest, StopsAtWhatTheStagesCannotTake) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RenderPlan({10, 10}, {5, 5}, 360, Rect{0, 0, 5, 5}), "angle");
    EXPECT_DEATH(RenderPlan({10, 10}, {5, 5}, -30, Rect{0, 0, 5, 5}), "angle");
    EXPECT_DEATH(RenderPlan({10, 10}, {5, 5}, 30, Rect{0, 0, 50, 5}), "within");
    const Picture source = test::flat_picture(10, 10, {1, 2, 3, 255});
    RenderScratch scratch;
    std::vector<std::uint32_t> out(25);
    EXPECT_DEATH(
        render(source, Look(), RenderPlan({10, 10}, {5, 5}, 0, Rect{0, 0, 5, 5}), scratch, nullptr, out.data(), 4),
        "stride");
}
#endif

}  // namespace
}  // namespace cobble
