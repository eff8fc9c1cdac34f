// A redraw through a look reads the source pixels through it: the same
// pixels as the redraw of the looked picture written out whole, on every
// path of the resampler (the copy of an unscaled part, one axis, both in
// either order, enlarged), every turn, and regions of the box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixels/look_rows.h"
#include "pixels/size_limits.h"
#include "render/render.h"
#include "render/turned_size.h"
#include "test_pictures.h"

namespace cobble {
namespace {

Picture written_whole(const Picture& source, const Look& look) {
    PictureWriter out(source.width, source.height);
    look_rows(look, source.rgba.data(), out.data(), std::size_t(source.width) * std::size_t(source.height));
    return out;
}

Look stepped(Look look, std::vector<unsigned> steps) {
    for (const unsigned tenths : steps) look.map.then_brighten(tenths);
    return look;
}

TEST(LookedRender, IsTheRedrawOfTheLookedPictureOnEveryPath) {
    const struct {
        int source_width, source_height, width, height;
    } sizes[] = {
        {90, 70, 90, 70},    // unscaled: the copy
        {90, 70, 45, 70},    // across only
        {700, 50, 700, 21},  // down only, wider than a run of looked columns
        {300, 200, 40, 30},  // both axes shrunk
        {600, 40, 25, 37},   // across much more than down
        {40, 600, 37, 25},   // down much more than across
        {30, 20, 77, 51},    // enlarged
    };
    const Look looks[] = {
        stepped(Look(), {9}),
        stepped(Look(), {11, 11, 9}),
        Look{Color{177, 53, 70, 255}, ChannelMap()},
        stepped(Look{Color{20, 200, 90, 128}, ChannelMap()}, {9, 9}),
    };
    RenderScratch scratch;
    RenderScratch plain;
    for (const auto& s : sizes) {
        // Alpha edges, so that the fill weighs by alpha and the resampler by
        // the filled alpha.
        const Picture source = test::detailed_picture(s.source_width, s.source_height, 11);
        for (const Look& look : looks) {
            const Picture looked = written_whole(source, look);
            for (const int angle : {0, 90, 270, 33}) {
                const Size box = turned_size(s.width, s.height, angle);
                // The whole box, and a region cut on its left and top, as of
                // a part partly off the canvas.
                for (const Rect region :
                     {Rect{0, 0, box.width, box.height},
                      Rect{box.width / 3, box.height / 4, box.width - box.width / 3, box.height - box.height / 4}}) {
                    const RenderPlan plan({s.source_width, s.source_height}, {s.width, s.height}, angle, region);
                    const std::size_t words = std::size_t(region.width) * std::size_t(region.height);
                    std::vector<std::uint32_t> got(words, 1), want(words, 2);
                    render(source, look, plan, scratch, nullptr, got.data(), region.width);
                    render(looked, Look(), plan, plain, nullptr, want.data(), region.width);
                    ASSERT_EQ(got, want) << size_text(s.source_width, s.source_height) << " to "
                                         << size_text(s.width, s.height) << " at " << angle << ", region from "
                                         << region.left << ", " << region.top;
                }
            }
        }
    }
}

// The source is read through the look, not changed by it.
TEST(LookedRender, LeavesTheSourceAsItWas) {
    const Picture source = test::detailed_picture(64, 48, 3);
    const Picture before = written_whole(source, Look());
    std::vector<std::uint32_t> out(32 * 24);
    RenderScratch scratch;
    render(source, Look{Color{1, 2, 3, 255}, ChannelMap()}, RenderPlan({64, 48}, {32, 24}, 0, Rect{0, 0, 32, 24}),
           scratch, nullptr, out.data(), 32);
    EXPECT_EQ(source, before);
    EXPECT_EQ(out[32 * 12 + 16] >> 24, 255u) << "an opaque pixel takes the fill's alpha";
}

}  // namespace
}  // namespace cobble
