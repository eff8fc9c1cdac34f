#include "pixels/converted_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "each_kernel_target.h"
#include "hwy/targets.h"

namespace cobble {
namespace {

using ConvertedRows = test::EachKernelTarget;

// Premultiplied pixels of each kind of alpha in turn: none, faint, half,
// nearly opaque, opaque.
std::vector<std::uint32_t> layer_row(std::size_t count) {
    const std::uint32_t kinds[] = {0x00000000u, 0x01010000u, 0x80402010u, 0xFEFE0000u, 0xFF123456u};
    std::vector<std::uint32_t> row(count);
    for (std::size_t i = 0; i < count; ++i) row[i] = kinds[(i * 7 + i / 5) % 5];
    return row;
}

// Over rows of every length around the vector sizes, each pixel of each
// alpha over each state, on every target: a clear pixel changes nothing; an
// opaque one, or one over the background alone, takes its conversion and is
// covered; any other is blended and leaves `out` alone. A layer not
// converted marks every pixel with colour blended.
TEST_F(ConvertedRows, EachPixelByItsAlphaAndWhatLiesBelowOnEveryTarget) {
    const std::uint32_t states[] = {0, kCovered, kBlended};
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (std::size_t count = 0; count <= 37; ++count) {
            const std::vector<std::uint32_t> over = layer_row(count);
            std::vector<std::uint32_t> converted(count), out(count), state(count);
            for (std::size_t i = 0; i < count; ++i) {
                converted[i] = 0xC0000000u + std::uint32_t(i);
                out[i] = 0x0B000000u + std::uint32_t(i);
                state[i] = states[i % 3];
            }
            const std::vector<std::uint32_t> out_before = out, state_before = state;
            std::vector<std::uint32_t> marked = state;
            take_converted_rows(over.data(), converted.data(), out.data(), state.data(), count);
            mark_coloured_rows(over.data(), marked.data(), count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t alpha = over[i] >> 24;
                const bool take = alpha == 255 || (alpha != 0 && state_before[i] == 0);
                const std::uint32_t want_state = alpha == 0 ? state_before[i] : take ? kCovered : kBlended;
                const std::uint32_t want_marked = alpha == 0 ? state_before[i] : kBlended;
                ASSERT_EQ(out[i], take ? converted[i] : out_before[i])
                    << hwy::TargetName(target) << ", " << count << " pixels, pixel " << i;
                ASSERT_EQ(state[i], want_state) << hwy::TargetName(target) << ", " << count << " pixels, pixel " << i;
                ASSERT_EQ(marked[i], want_marked) << hwy::TargetName(target) << ", " << count << " pixels, pixel " << i;
            }
        }
    }
}

}  // namespace
}  // namespace cobble
