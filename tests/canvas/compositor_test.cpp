#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "canvas/compositor.h"
#include "random_stack.h"

namespace cobble {
namespace {

using test::background;
using test::Stack;

TEST(Compositor, KeptCompositeRepaintsEqualBlendingEverythingAfterEveryStep) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        Stack stack(seed);
        const int start = stack.pick(1, 12);
        for (int i = 0; i < start; ++i) stack.add_new();
        ASSERT_EQ(stack.frame(), stack.all_blended()) << "seed " << seed << ", the stack as made";
        for (int step = 0; step < 150; ++step) {
            const char* what = step % 50 == 49 ? "resize" : stack.step();
            if (step % 50 == 49) stack.resize(step % 100 == 49 ? Size{200, 113} : Size{160, 90});
            ASSERT_EQ(stack.frame(), stack.all_blended())
                << "seed " << seed << ", step " << step << " (" << what << ") of a stack of " << stack.count();
        }
    }
}

std::vector<std::uint32_t> flat_words(int width, int height, std::uint32_t word) {
    return std::vector<std::uint32_t>(std::size_t(width) * height, word);
}

// A repaint over the kept composite blends only the layers from the changed
// one up: the pixels of those below are not read again while they keep
// their serial (which promises they never change), so a changed word there
// stays unseen until the kept composite is made anew.
TEST(Compositor, ARepaintReadsNoLayerBelowTheChangedOne) {
    Compositor compositor(background);
    compositor.resize({8, 4});
    std::vector<std::uint32_t> under = flat_words(8, 4, 0xff102030);
    const std::vector<std::uint32_t> over = flat_words(2, 2, 0x80400000);
    std::vector<Layer> layers{{1, 1, {0, 0, 8, 4}, under.data(), 8, 0, 0, 0, {}, nullptr},
                              {2, 2, {3, 1, 2, 2}, over.data(), 2, 0, 0, 0, {}, nullptr}};
    compositor.compose(layers, 1, {0, 0, 8, 4});
    const std::uint32_t blended = compositor.frame()[8 + 3];
    EXPECT_NE(blended, 0xff102030u);

    under.assign(under.size(), 0xff000000);
    layers[1].place = {4, 1, 2, 2};
    compositor.compose(layers, 1, {3, 1, 3, 2});
    EXPECT_EQ(compositor.frame()[8 + 3], 0xff102030u);  // from the kept composite
    EXPECT_EQ(compositor.frame()[8 + 4], blended);

    // A new serial below is a change: the kept composite is made anew there.
    layers[0].serial = 3;
    compositor.compose(layers, 1, {0, 0, 8, 4});
    EXPECT_EQ(compositor.frame()[0], 0xff000000u);
    EXPECT_NE(compositor.frame()[8 + 4], blended);
}

// The background is opaque whatever alpha it is given, and what lies off
// the canvas is never drawn.
TEST(Compositor, LayersOffTheCanvasAreClippedOverAnOpaqueBackground) {
    Compositor compositor({10, 20, 30, 0});
    compositor.resize({4, 3});
    const std::vector<std::uint32_t> words = flat_words(3, 3, 0xff0000ff);
    const std::vector<Layer> layers{{1, 1, {-2, -1, 3, 3}, words.data(), 3, 0, 0, 0, {}, nullptr},
                                    {2, 2, {3, 2, 3, 3}, words.data(), 3, 0, 0, 0, {}, nullptr},
                                    {3, 3, {9, 9, 3, 3}, words.data(), 3, 0, 0, 0, {}, nullptr}};
    compositor.compose(layers, 0, {-5, -5, 20, 20});
    const std::uint32_t b = 0xff0a141e, o = 0xff0000ff;
    const std::vector<std::uint32_t> want{o, b, b, b,  //
                                          o, b, b, b,  //
                                          b, b, b, o};
    EXPECT_EQ(std::vector<std::uint32_t>(compositor.frame(), compositor.frame() + 12), want);
}

}  // namespace
}  // namespace cobble
