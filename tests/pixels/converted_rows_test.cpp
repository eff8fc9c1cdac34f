#include "pixels/converted_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "each_kernel_target.h"
#include "hwy/targets.h"

namespace cobble {
namespace {

using ConvertedRows = test::EachKernelTarget;

// Converted words of a layer with each kind of alpha in turn: none, faint,
// half, nearly opaque, opaque; the colour says which pixel it is.
std::vector<std::uint32_t> layer_row(std::size_t count) {
    const std::uint32_t alphas[] = {0x00, 0x01, 0x80, 0xFE, 0xFF};
    std::vector<std::uint32_t> row(count);
    for (std::size_t i = 0; i < count; ++i) row[i] = alphas[(i * 7 + i / 5) % 5] << 24 | std::uint32_t(0x1000 + i);
    return row;
}

// Over rows of every length around the vector sizes, on every target: a
// clear pixel changes nothing; an opaque one, or one over a pixel that is
// the background's, takes its colour and is covered; any other leaves a
// blend to convert.
TEST_F(ConvertedRows, CoverTakesEachPixelByItsAlphaAndWhatLiesBelow) {
    const std::uint32_t below[] = {kOverBackground << 24 | 0x123456u, kCovered << 24 | 0x654321u, kUnconverted};
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t count = 0; count <= 37; ++count) {
            const std::vector<std::uint32_t> converted = layer_row(count);
            std::vector<std::uint32_t> out(count);
            for (std::size_t i = 0; i < count; ++i) out[i] = below[i % 3];
            const std::vector<std::uint32_t> before = out;
            cover_converted_rows(converted.data(), out.data(), count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t alpha = converted[i] >> 24;
                const std::uint32_t want = alpha == 0 ? before[i]
                                           : alpha == 255 || before[i] >> 24 == kOverBackground
                                               ? (kCovered << 24 | (converted[i] & 0xFFFFFFu))
                                               : kUnconverted;
                ASSERT_EQ(out[i], want) << hwy::TargetName(target) << ", " << count << " pixels, pixel " << i;
            }
        }
    }
}

// One layer over a converted composite in one pass, as covering a copy of
// the composite and making it opaque would give: where nothing is left to
// convert, the same words; the count of the pixels left is returned.
TEST_F(ConvertedRows, ComposeIsCoverOfTheCompositeMadeOpaque) {
    const std::uint32_t below[] = {kOverBackground << 24 | 0x123456u, kCovered << 24 | 0x654321u};
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t count = 0; count <= 37; ++count) {
            const std::vector<std::uint32_t> converted = layer_row(count);
            std::vector<std::uint32_t> under(count), covered(count);
            for (std::size_t i = 0; i < count; ++i) under[i] = below[(i / 2) % 2];
            covered = under;
            cover_converted_rows(converted.data(), covered.data(), count);
            std::size_t left = 0;
            for (const std::uint32_t word : covered) left += word == kUnconverted;
            std::vector<std::uint32_t> out(count);
            ASSERT_EQ(compose_converted_rows(converted.data(), under.data(), out.data(), count), left)
                << hwy::TargetName(target) << ", " << count << " pixels";
            if (count >= 10) {
                ASSERT_GT(left, 0u) << "a row of " << count << " pixels has pixels left to convert";
            }
            for (std::size_t i = 0; i < count; ++i) {
                if (covered[i] == kUnconverted) continue;
                ASSERT_EQ(out[i], covered[i] | 0xFF000000u)
                    << hwy::TargetName(target) << ", " << count << " pixels, pixel " << i;
            }
        }
    }
}

// The marks say which sRGB words are the background's; the colours stay.
TEST_F(ConvertedRows, MarkBackgroundSaysWhichWordsAreTheBackground) {
    const std::uint32_t background = 0xFFFDF5E6u;
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t count = 0; count <= 37; ++count) {
            std::vector<std::uint32_t> composite(count), out(count);
            for (std::size_t i = 0; i < count; ++i) {
                // Words one bit off the background's, in alpha or in colour.
                const std::uint32_t off[] = {0, 0x00000001u, 0x01000000u, 0x00010000u};
                composite[i] = background ^ off[(i * 3 + i / 4) % 4];
                out[i] = std::uint32_t(i) * 0x01030507u;
            }
            const std::vector<std::uint32_t> before = out;
            mark_background_rows(composite.data(), background, out.data(), count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t mark = composite[i] == background ? kOverBackground : kCovered;
                ASSERT_EQ(out[i], mark << 24 | (before[i] & 0xFFFFFFu))
                    << hwy::TargetName(target) << ", " << count << " pixels, pixel " << i;
            }
        }
    }
}

// The first word of alpha 0, or of another, wherever it lies, and the count
// when there is none; opaque rows keep the colours and count the words of
// alpha 0.
TEST_F(ConvertedRows, FindAlphaZeroAndOpaqueRows) {
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t count = 0; count <= 37; ++count) {
            for (std::size_t at = 0; at <= count; ++at) {
                // Colours everywhere, so that only the alpha byte can decide.
                std::vector<std::uint32_t> converted(count, 0xFEFFFFFFu), unconverted(count, 0x00FFFFFFu);
                if (at < count) {
                    converted[at] = 0x00FFFFFFu;
                    unconverted[at] = 0x01000000u;
                }
                ASSERT_EQ(find_alpha_zero(converted.data(), count, true), at)
                    << hwy::TargetName(target) << ", " << count << " pixels";
                ASSERT_EQ(find_alpha_zero(unconverted.data(), count, false), at)
                    << hwy::TargetName(target) << ", " << count << " pixels";
            }
            std::vector<std::uint32_t> in(count), out(count);
            std::size_t clear = 0;
            for (std::size_t i = 0; i < count; ++i) {
                in[i] = std::uint32_t(i) * 0x05030201u;
                if (i % 3 == 1) in[i] &= 0x00FFFFFFu;
                clear += in[i] >> 24 == 0;
            }
            ASSERT_EQ(opaque_rows(in.data(), out.data(), count), clear) << hwy::TargetName(target);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(out[i], in[i] | 0xFF000000u) << hwy::TargetName(target) << ", pixel " << i;
        }
    }
}

}  // namespace
}  // namespace cobble
