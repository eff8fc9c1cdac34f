/*
 * Runs the drawing kernels under one instruction set after another by narrowing Highway's dispatch
 * before calling them. Turns and premultiplied words are compared bit for bit with those of the
 * first target, while resampled pictures are held to a double-precision reference with a small
 * tolerance. A render is compared with resample, turn and premultiply run in sequence, and a
 * region of it with the matching part of that result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <string>
#include <vector>

#include "each_kernel_target.h"
#include "hwy/targets.h"
#include "pixels/premultiply.h"
#include "reference_resample.h"
#include "render/render.h"
#include "render/resample.h"
#include "render/turn.h"
#include "render/turned_size.h"
#include "test_pictures.h"

namespace cobble {
namespace {

// Every instruction set must give the same turns and premultiplied words, and
// resample as accurately.
using KernelTargets = test::EachKernelTarget;

TEST_F(KernelTargets, AgreeOnTurnsAndPremultiplying) {
    // Odd sizes leave tails that the vector loops hand to their scalar lanes.
    const Picture source = test::detailed_picture(37, 23, 9);
    std::vector<Picture> first_turns;
    std::vector<std::uint32_t> first_words;
    ASSERT_GE(targets().size(), 1u);
    for (const std::int64_t target : targets()) {
        // The switch has to come before the kernel calls, which Highway dispatches by the
        // supported set; otherwise another target's results would be reported under this one's
        // name.
        hwy::SetSupportedTargetsForTest(target);
        std::vector<Picture> turns;
        for (const int angle : {1, 30, 90, 200, 271, 359}) {
            turns.push_back(turn(source, angle));
        }
        std::vector<std::uint32_t> words(std::size_t(37) * 23);
        premultiply_argb32(source, words.data(), 37);
        // The first target sets the expected results and then passes against itself, so a
        // difference can show from the second target on.
        if (first_turns.empty()) {
            first_turns = turns;
            first_words = words;
        }
        EXPECT_EQ(turns, first_turns) << hwy::TargetName(target);
        EXPECT_EQ(words, first_words) << hwy::TargetName(target);
    }
}

TEST_F(KernelTargets, AllResampleAccurately) {
    const Picture source = test::detailed_picture(101, 67, 2);
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        // From 101 x 67 these shrink both axes, enlarge both, and shrink across while enlarging
        // down.
        for (const auto& [width, height] : {std::pair{50, 33}, std::pair{203, 135}, std::pair{37, 90}}) {
            const Picture got = resample(source, width, height);
            // 50 x 33 pixels have 6600 channel values, so at most 6 of them may be more than one
            // step off.
            EXPECT_GE(test::share_within_one(got, test::reference_resample(source, width, height)), 0.999)
                << hwy::TargetName(target) << " " << width << "x" << height;
        }
    }
}

TEST_F(KernelTargets, RenderIsTheBuildingBlocksOnEach) {
    const Picture source = test::detailed_picture(83, 59, 6);
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (const int angle : {0, 33}) {
            const Size size = turned_size(41, 29, angle);
            std::vector<std::uint32_t> got(std::size_t(size.width) * std::size_t(size.height));
            RenderScratch scratch;
            render(source, Look(), RenderPlan({83, 59}, {41, 29}, angle, Rect{0, 0, size.width, size.height}), scratch,
                   nullptr, got.data(), size.width);
            // The expected picture is made under the target being tested, so the comparison holds
            // even where two targets round a resampled value differently.
            const Picture turned = turn(resample(source, 41, 29), angle);
            std::vector<std::uint32_t> want(got.size());
            premultiply_argb32(turned, want.data(), turned.width);
            EXPECT_EQ(got, want) << hwy::TargetName(target) << " at " << angle;
            // A region whose rows end at other places in the vectors.
            const Rect region{3, 2, size.width - 8, size.height - 5};
            std::vector<std::uint32_t> part(std::size_t(region.width) * std::size_t(region.height));
            render(source, Look(), RenderPlan({83, 59}, {41, 29}, angle, region), scratch, nullptr, part.data(),
                   region.width);
            for (int r = 0; r < region.height; ++r) {
                // At angle 0 the box is 41 x 29 and the region starts at (3, 2), so its first row
                // begins at word 2 * 41 + 3 = 85 of the whole.
                const auto row = want.begin() + std::ptrdiff_t(region.top + r) * size.width + region.left;
                EXPECT_TRUE(std::equal(row, row + region.width, part.begin() + std::ptrdiff_t(r) * region.width))
                    << hwy::TargetName(target) << " at " << angle << ", row " << r;
            }
        }
    }
}

}  // namespace
}  // namespace cobble
