/*
 * Holds render to the slower route of resample, turn and premultiply, and then holds renders of a
 * region to the same region cut from a whole render, both bit for bit. Output buffers are filled
 * with a marker beforehand, so that words written beside the region or after a refusal show up.
 * Scratch objects are reused across sizes on purpose, to catch state carried over from an earlier
 * call. The last tests cover resampling into a caller's picture, whose memory may be reused unless
 * another picture shares it.
 */
#include "render/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "pixels/premultiply.h"
#include "pixels/size_limits.h"
#include "render/turn.h"
#include "render/turned_size.h"
#include "test_pictures.h"

namespace cobble {
namespace {

// The alpha byte, 0x12, is smaller than the colour bytes after it, which cannot be in a
// premultiplied pixel, so a word left unwritten is not mistaken for a drawn one.
constexpr std::uint32_t untouched = 0x12345678;

// The stride is in words and at least the turned width. Words past the end of a row keep the
// marker, so comparing whole buffers also checks the gaps between rows.
std::vector<std::uint32_t> from_blocks(const Picture& source, int width, int height, int angle, std::ptrdiff_t stride) {
    const Picture turned = turn(resample(source, width, height), angle);
    std::vector<std::uint32_t> out(std::size_t(stride) * std::size_t(turned.height), untouched);
    premultiply_argb32(turned, out.data(), stride);
    return out;
}

Rect whole(Size size) { return {0, 0, size.width, size.height}; }

// One scratch for every case, so that tables and buffers left by one size
// must not leak into the next.
TEST(Render, IsTheBuildingBlocksBitForBit) {
    const struct {
        int source_width, source_height, width, height, angle;
    } cases[] = {
        {90, 70, 45, 35, 0},       {90, 70, 45, 35, 30},  {90, 70, 45, 35, 90},  {90, 70, 45, 35, 180},
        {90, 70, 45, 35, 270},     {90, 70, 45, 35, 1},   {90, 70, 45, 35, 359}, {90, 70, 90, 70, 0},
        {90, 70, 90, 70, 45},      {30, 20, 77, 51, 200}, {30, 20, 30, 61, 91},  {300, 200, 150, 100, 1},
        {1200, 801, 600, 400, 30}, {5, 3, 1, 1, 10},      {64, 48, 17, 48, 135},
    };
    RenderScratch scratch;
    for (const auto& c : cases) {
        const Picture source = test::detailed_picture(c.source_width, c.source_height, 5);
        const Size size = turned_size(c.width, c.height, c.angle);
        // Three spare words end each row: 45 x 35 at angle 0 gives a stride of 48, and 3 * 35 =
        // 105 words that must stay untouched.
        const std::ptrdiff_t stride = size.width + 3;
        std::vector<std::uint32_t> out(std::size_t(stride) * std::size_t(size.height), untouched);
        render(source, Look(), RenderPlan({source.width, source.height}, {c.width, c.height}, c.angle, whole(size)),
               scratch, nullptr, out.data(), stride);
        EXPECT_EQ(out, from_blocks(source, c.width, c.height, c.angle, stride))
            << size_text(c.source_width, c.source_height) << " to " << size_text(c.width, c.height) << " at "
            << c.angle;
    }
}

// The plan refuses, naming the sizes, a target or box below one pixel or
// over the limit of a drawn picture, and an empty source; nothing is written.
TEST(Render, RefusesWhatCannotBeDrawnBeforeWritingAnything) {
    const std::string limits = "a drawn picture must be at least 1 x 1 and at most 1048576 pixels a side";
    // In the 45 degree case both sides of the target are within the limit, and it is the turned
    // box, 1112184 a side, that exceeds it. The empty source comes with a valid target, so that
    // its own message is the one reported.
    const struct {
        Picture source;
        Size target;
        int angle;
        std::string message;
    } cases[] = {
        {test::flat_picture(10, 10, {1, 2, 3, 255}),
         {0, 5},
         30,
         "render: cannot draw 0 x 5 turned by 30 degrees (0 x 0): " + limits},
        {test::flat_picture(10, 10, {1, 2, 3, 255}),
         {max_drawn_side + 1, 5},
         0,
         "render: cannot draw 1048577 x 5 turned by 0 degrees (1048577 x 5): " + limits},
        {test::flat_picture(10, 10, {1, 2, 3, 255}),
         {max_drawn_side, max_drawn_side / 2},
         45,
         "render: cannot draw 1048576 x 524288 turned by 45 degrees (1112184 x 1112184): " + limits},
        {test::flat_picture(10, 10, {1, 2, 3, 255}),
         {5, max_drawn_side + 1},
         90,
         "render: cannot draw 5 x 1048577 turned by 90 degrees (1048577 x 5): " + limits},
        {Picture(), {5, 5}, 0, "render: the source picture is empty (0 x 0)"},
    };
    RenderScratch scratch;
    KeptPicture kept;
    std::vector<std::uint32_t> out(4, untouched);
    const Rect corner{0, 0, 2, 2};
    for (const auto& c : cases) {
        try {
            // The plan is built as an argument, so its exception leaves before render is entered,
            // and the buffer and the kept picture are not touched.
            render(c.source, Look(), RenderPlan({c.source.width, c.source.height}, c.target, c.angle, corner), scratch,
                   &kept, out.data(), 2);
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(out, std::vector<std::uint32_t>(4, untouched));
}

// What the redraw computes of a region is the same region of the whole
// redraw, bit for bit, whatever the factors (shrinking, enlarging, one axis
// or both), the angle and where the region lies; pixels beside the region
// are left alone. Random cases from a fixed seed; each is named when it fails.
TEST(Render, ARegionIsThatRegionOfTheWholeRedrawBitForBit) {
    constexpr int canvas_width = 160;
    constexpr int canvas_height = 90;
    // Every draw advances this one generator, so adding, removing or reordering draws changes the
    // cases after it, and with them the counts checked at the end.
    std::mt19937 random(20261216);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto factor = [&] { return std::uniform_real_distribution<double>(0.15, 3.5)(random); };
    RenderScratch whole_scratch;
    RenderScratch scratch;
    int partly_off = 0, wholly_off = 0, inside = 0;
    for (int n = 0; n < 160; ++n) {
        const Picture source = test::detailed_picture(between(2, 140), between(2, 140), std::uint32_t(n));
        const double fx = factor();
        // Every third case scales both axes alike; of the others, multiples of 7 keep the height.
        // So n = 7 keeps it, while n = 21 takes the equal factors, because that test comes first.
        const double fy = n % 3 == 0 ? fx : n % 7 == 0 ? 1.0 : factor();
        // A side of 2 at a factor of 0.15 would come to 0, which the plan refuses, so sides are
        // raised to 1.
        const int width = std::max(1, int(source.width * fx));
        const int height = std::max(1, int(source.height * fy));
        // Cases take the three quarter turns and no turn as often as each other, and a free angle
        // in two of every six. Both free angles are drawn whichever entry is used.
        const int angles[] = {0, 90, 180, 270, between(1, 359), between(1, 359)};
        const int angle = angles[n % 6];
        const Size box = turned_size(width, height, angle);
        std::vector<std::uint32_t> all(std::size_t(box.width) * std::size_t(box.height), untouched);
        // The whole redraw has its own scratch, so a region's result cannot come from what this
        // call left behind.
        render(source, Look(), RenderPlan({source.width, source.height}, {width, height}, angle, whole(box)),
               whole_scratch, nullptr, all.data(), box.width);
        // Centres from wholly off one side to wholly off the other.
        for (int place = 0; place < 4; ++place) {
            // For a box 40 wide the centre runs from -28 to 188. At -28 the box covers -48 to -8,
            // clear of the canvas by 8 pixels.
            const int x = between(-box.width / 2 - 8, canvas_width + box.width / 2 + 8);
            const int y = between(-box.height / 2 - 8, canvas_height + box.height / 2 + 8);
            const Rect region = visible_region(box, x, y, {canvas_width, canvas_height});
            const std::ptrdiff_t stride = region.width + 2;
            // An empty region still gets a buffer of at least one row, whose spare words show that
            // nothing was written.
            std::vector<std::uint32_t> out(std::size_t(stride) * std::size_t(std::max(region.height, 1)), untouched);
            render(source, Look(), RenderPlan({source.width, source.height}, {width, height}, angle, region), scratch,
                   nullptr, out.data(), stride);
            std::vector<std::uint32_t> expected(out.size(), untouched);
            for (int r = 0; r < region.height; ++r) {
                const auto row = all.begin() + std::ptrdiff_t(region.top + r) * box.width + region.left;
                std::copy(row, row + region.width, expected.begin() + std::ptrdiff_t(r) * stride);
            }
            ASSERT_EQ(out, expected) << "case " << n << ": " << size_text(source.width, source.height) << " to "
                                     << size_text(width, height) << " at " << angle << " degrees, region "
                                     << region.left << ", " << region.top << ", "
                                     << size_text(region.width, region.height) << " of "
                                     << size_text(box.width, box.height);
            // An empty region is counted as off the canvas before it is compared with the whole
            // box. The conditional yields the counter itself, so the addition goes to the chosen
            // one.
            const bool whole_box = region == whole(box);
            (region.empty() ? wholly_off : whole_box ? inside : partly_off) += 1;
        }
    }
    // The seed gives every kind of place.
    EXPECT_GT(partly_off, 300);
    // There are 160 * 4 = 640 places in all. These are lower bounds, so that a change of ranges
    // cannot quietly leave a kind of place untested.
    EXPECT_GT(wholly_off, 20);
    EXPECT_GT(inside, 5);
}

// A shrink so strong that a vertical window is longer than the ring of rows,
// which then sums it a ring at a time, and one that keeps the width.
TEST(Render, ARegionOfAnExtremeShrinkIsThatOfTheWholeRedraw) {
    // From 2600 rows to 4 is 650 to one. A Lanczos-3 window, six wide before stretching, would
    // span 3900 rows, more than the source has.
    const Picture source = test::detailed_picture(1800, 2600, 3);
    RenderScratch scratch;
    for (const int angle : {0, 30, 90}) {
        for (const Size size : {Size{5, 4}, Size{1800, 3}}) {
            const Size box = turned_size(size.width, size.height, angle);
            std::vector<std::uint32_t> all(std::size_t(box.width) * std::size_t(box.height));
            render(source, Look(), RenderPlan({source.width, source.height}, size, angle, whole(box)), scratch, nullptr,
                   all.data(), box.width);
            // The region runs to the right and bottom edges of the box: for 5 x 4 at angle 0 it is
            // 4 x 2 pixels from (1, 2).
            const Rect region{box.width / 3, box.height / 2, box.width - box.width / 3, box.height - box.height / 2};
            std::vector<std::uint32_t> out(std::size_t(region.width) * std::size_t(region.height));
            render(source, Look(), RenderPlan({source.width, source.height}, size, angle, region), scratch, nullptr,
                   out.data(), region.width);
            for (int r = 0; r < region.height; ++r) {
                const auto row = all.begin() + std::ptrdiff_t(region.top + r) * box.width + region.left;
                ASSERT_TRUE(std::equal(row, row + region.width, out.begin() + std::ptrdiff_t(r) * region.width))
                    << size_text(size.width, size.height) << " at " << angle << ", row " << r;
            }
        }
    }
}

TEST(Resample, IntoReusedMemoryIsTheSame) {
    ResampleScratch scratch;
    Picture out;
    // The widths keep, shrink and enlarge the 40 columns, then return to 40, so the scratch and
    // the picture meet both larger and smaller leftovers.
    for (const int width : {40, 13, 80, 40}) {
        const Picture source = test::detailed_picture(40, 30, std::uint32_t(width));
        resample(source, width, 21, scratch, out);
        EXPECT_EQ(out, resample(source, width, 21)) << width;
    }
    // With both sides unchanged the result must equal the source exactly, even in memory left by a
    // scaled picture.
    const Picture same = test::detailed_picture(40, 30, 1);
    resample(same, 40, 30, scratch, out);
    EXPECT_EQ(out, same);
}

// `out` is written over when it alone holds its pixels, and never when a
// picture shares them, which keeps what it showed.
TEST(Resample, IntoOutWritesOverItsOwnPixelsOnly) {
    ResampleScratch scratch;
    Picture out;
    resample(test::detailed_picture(40, 30, 1), 23, 17, scratch, out);
    // Kept only to compare addresses. The next picture has the same size, so the memory already
    // held is large enough.
    const std::uint8_t* own = out.rgba.data();
    const Picture second = test::detailed_picture(40, 30, 2);
    resample(second, 23, 17, scratch, out);
    EXPECT_EQ(out.rgba.data(), own);
    EXPECT_EQ(out, resample(second, 23, 17));

    // From here two pictures hold the same pixels, so the next resample has to put its result
    // elsewhere.
    const Picture held = out;
    // Computed afresh instead of copied from `out`: a copy would share the pixels too, and would
    // change along with `held` if they were overwritten, hiding the error.
    const Picture before = resample(second, 23, 17);
    resample(test::detailed_picture(40, 30, 3), 23, 17, scratch, out);
    EXPECT_FALSE(out.rgba.shares(held.rgba));
    EXPECT_EQ(held, before);
    EXPECT_EQ(out, resample(test::detailed_picture(40, 30, 3), 23, 17));
}

}  // namespace
}  // namespace cobble
