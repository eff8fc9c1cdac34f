// The expansion to RGBA the same on every instruction set, at every row
// length around the vector steps, for the layouts that take vector paths.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "each_kernel_target.h"
#include "png/expand_rows.h"

namespace cobble {
namespace {

class Expand : public test::EachKernelTarget {};

TEST_F(Expand, EightBitRowsOnEveryTarget) {
    for (const std::int64_t target : targets()) {
        // Limits Highway's dispatch to this one target, so that a failure can be pinned to it by
        // name.
        hwy::SetSupportedTargetsForTest(target);
        for (const PngColor color : {PngColor::rgb, PngColor::rgb_alpha}) {
            PngChunks png;
            png.header.color = color;
            const std::size_t channels = std::size_t(png.header.channels());
            // Lengths from 1 to 70 take in rows shorter than a vector as well as many different
            // remainders after whole vectors.
            for (std::uint32_t pixels = 1; pixels <= 70; ++pixels) {
                std::vector<std::uint8_t> row(pixels * channels);
                // Neighbouring bytes differ by 7 modulo 256, so a channel or pixel put in the
                // wrong place shows.
                for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::uint8_t(i * 7 + pixels);
                // Room for one pixel more than the row needs; its 0xee bytes must survive, which
                // shows a write just past the end.
                std::vector<std::uint8_t> out(pixels * 4 + 4, 0xee);
                expand_row(png, row.data(), pixels, out.data(), 1);
                for (std::uint32_t x = 0; x < pixels; ++x) {
                    for (std::size_t c = 0; c < 4; ++c) {
                        // RGB rows have no fourth channel, so their alpha must come out as 255.
                        const std::uint8_t expected = c < channels ? row[x * channels + c] : 255;
                        ASSERT_EQ(out[x * 4 + c], expected)
                            << hwy::TargetName(target) << ": " << pixels << " pixels, pixel " << x << " channel " << c;
                    }
                }
                for (std::size_t i = pixels * 4; i < out.size(); ++i) ASSERT_EQ(out[i], 0xee) << "past the row";
            }
        }
    }
}

}  // namespace
}  // namespace cobble
