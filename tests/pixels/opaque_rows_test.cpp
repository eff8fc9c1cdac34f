#include "pixels/opaque_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "each_kernel_target.h"
#include "hwy/targets.h"

namespace cobble {
namespace {

using OpaqueRows = test::EachKernelTarget;

// Premultiplied pixels of each kind of alpha in turn: none, faint, half,
// nearly opaque, opaque.
std::vector<std::uint32_t> layer_row(std::size_t count) {
    const std::uint32_t kinds[] = {0x00000000u, 0x01010000u, 0x80402010u, 0xFEFE0000u, 0xFF123456u};
    std::vector<std::uint32_t> row(count);
    for (std::size_t i = 0; i < count; ++i) row[i] = kinds[(i * 7 + i / 5) % 5] + std::uint32_t(i % 2);
    return row;
}

// Over rows of every length around the vector sizes, each pixel on every
// target: an opaque one takes its conversion and is unmarked, a clear one
// leaves both as they were, any other is marked and leaves `out` alone; a
// layer not converted marks every pixel with colour.
TEST_F(OpaqueRows, EachPixelByItsAlphaOnEveryTarget) {
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t count = 0; count <= 37; ++count) {
            const std::vector<std::uint32_t> over = layer_row(count);
            std::vector<std::uint32_t> converted(count), out(count), blended(count), marked(count);
            for (std::size_t i = 0; i < count; ++i) {
                converted[i] = 0xC0000000u + std::uint32_t(i);
                out[i] = 0x0B000000u + std::uint32_t(i);
                blended[i] = marked[i] = i % 3 == 0 ? ~0u : 0u;
            }
            const std::vector<std::uint32_t> out_before = out, blended_before = blended;
            take_opaque_rows(over.data(), converted.data(), out.data(), blended.data(), count);
            mark_coloured_rows(over.data(), marked.data(), count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t alpha = over[i] >> 24;
                const std::uint32_t want_out = alpha == 255 ? converted[i] : out_before[i];
                const std::uint32_t want_blended = alpha == 255 ? 0u : alpha == 0 ? blended_before[i] : ~0u;
                const std::uint32_t want_marked = alpha == 0 ? blended_before[i] : ~0u;
                ASSERT_EQ(out[i], want_out) << hwy::TargetName(target) << ", " << count << " pixels, pixel " << i;
                ASSERT_EQ(blended[i], want_blended)
                    << hwy::TargetName(target) << ", " << count << " pixels, pixel " << i;
                ASSERT_EQ(marked[i], want_marked) << hwy::TargetName(target) << ", " << count << " pixels, pixel " << i;
            }
        }
    }
}

}  // namespace
}  // namespace cobble
