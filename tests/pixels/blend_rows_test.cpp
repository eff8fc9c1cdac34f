#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "each_kernel_target.h"
#include "hwy/targets.h"
#include "pixels/blend_rows.h"

namespace cobble {
namespace {

using BlendRows = test::EachKernelTarget;

std::uint32_t word(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

// Every alpha over every value under it, each channel apart, by
// over + (under * (255 - alpha) + 127) / 255 rounded down, in vector lanes and
// tails alike: a row longer than any vector and rows shorter than one.
TEST_F(BlendRows, EveryPixelByTheOneRuleInEveryLane) {
    std::vector<std::uint32_t> over, under;
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned u = 0; u < 256; u += 5) {
            // Valid premultiplied colour: no channel above its alpha.
            over.push_back(word(a, a, a * 7 / 11, a / 3));
            under.push_back(word(u, u, 255 - u, (u * 13) % 256));
        }
    }
    over.push_back(word(17, 3, 17, 0));
    under.push_back(word(255, 1, 2, 3));
    const auto want = [&](std::size_t i) {
        const std::uint32_t keep = 255 - (over[i] >> 24);
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t o = (over[i] >> shift) & 0xff, u = (under[i] >> shift) & 0xff;
            out |= (o + (u * keep + 127) / 255) << shift;
        }
        return out;
    };
    ASSERT_GE(targets().size(), 1u);
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (const std::size_t count : {over.size(), std::size_t(1), std::size_t(3), std::size_t(7)}) {
            std::vector<std::uint32_t> out(under.begin(), under.begin() + std::ptrdiff_t(count));
            blend_over_rows(over.data(), out.data(), count);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(out[i], want(i)) << hwy::TargetName(target) << ", pixel " << i << " of " << count;
            // Into other memory, one word past the row left as it was, and
            // `under` only read.
            const std::vector<std::uint32_t> before = under;
            std::vector<std::uint32_t> apart(count + 1, 0xdeadbeef);
            blend_over_rows(over.data(), under.data(), apart.data(), count);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(apart[i], want(i)) << hwy::TargetName(target) << ", apart, pixel " << i << " of " << count;
            EXPECT_EQ(apart[count], 0xdeadbeef) << hwy::TargetName(target);
            EXPECT_EQ(under, before) << hwy::TargetName(target);
        }
    }
}

// The two ends of the rule: an opaque pixel replaces what is under it, a
// transparent one (nothing in it) leaves it.
TEST_F(BlendRows, OpaqueReplacesAndTransparentLeaves) {
    const std::vector<std::uint32_t> over{word(255, 10, 20, 30), 0, word(255, 255, 255, 255), 0};
    std::vector<std::uint32_t> under{word(255, 200, 100, 50), word(255, 200, 100, 50), 0, word(90, 80, 70, 60)};
    blend_over_rows(over.data(), under.data(), under.size());
    EXPECT_EQ(under, (std::vector<std::uint32_t>{word(255, 10, 20, 30), word(255, 200, 100, 50),
                                                 word(255, 255, 255, 255), word(90, 80, 70, 60)}));
}

}  // namespace
}  // namespace cobble
