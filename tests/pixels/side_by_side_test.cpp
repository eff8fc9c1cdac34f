/*
 * Tests the kernels that work on four rows interleaved pixel by pixel, repeating each test for
 * every target the fixture lists. Random rows go through an interleaved kernel and also through a
 * plain path: the row-by-row kernel, or a sum written out in the test. Results must match exactly,
 * except for the horizontal filter, which is compared with a double-precision sum within a
 * tolerance. Fixed seeds make the inputs the same on each run, and buffers are filled beforehand
 * with marker values so that missed or stray writes show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "each_kernel_target.h"
#include "hwy/targets.h"
#include "pixels/premultiply_rows.h"
#include "pixels/resample_rows.h"

namespace cobble {
namespace {

// The horizontal filter works on four rows laid side by side; every kernel
// that writes or reads that layout must agree with the plain rows, on every
// instruction set. Odd widths leave tails for the scalar lanes of each kernel.
class SideBySide : public test::EachKernelTarget {
protected:
    // Four rows of `pixels` premultiplied pixels with alpha 0 to 255.
    static std::vector<std::vector<float>> premultiplied_rows(int pixels, unsigned seed) {
        std::mt19937 random(seed);
        std::vector<std::vector<float>> rows(4, std::vector<float>(std::size_t(pixels) * 4));
        for (auto& row : rows) {
            for (int x = 0; x < pixels; ++x) {
                const float a = float(random() % 256);
                for (int c = 0; c < 3; ++c) {
                    // Colour is multiplied by alpha without dividing by 255, so it runs from 0 to
                    // 65025 while alpha stays within 0 to 255.
                    row[std::size_t(x * 4 + c)] = float(random() % 256) * a;
                }
                row[std::size_t(x * 4 + 3)] = a;
            }
        }
        return rows;
    }

    // The pointers borrow from `rows`, which must outlive them and must not be resized while they
    // are in use.
    static std::vector<float*> pointers(std::vector<std::vector<float>>& rows) {
        std::vector<float*> out;
        for (auto& row : rows) {
            out.push_back(row.data());
        }
        return out;
    }
};

TEST_F(SideBySide, LaysEachPixelOfEachRowInItsPlaceAndBack) {
    for (const std::int64_t target : targets()) {
        // Narrows Highway's dispatch to one target, so the kernel calls that follow run that
        // instruction set's code.
        hwy::SetSupportedTargetsForTest(target);
        for (const int pixels : {1, 5, 16, 37}) {
            auto rows = premultiplied_rows(pixels, unsigned(pixels));
            const auto in = pointers(rows);
            // Each pixel takes 16 floats, four channels for each of four rows. The inputs are
            // never negative, so a slot left at -1 was not written.
            std::vector<float> side(std::size_t(pixels) * 16, -1.0f);
            interleave_rows(in.data(), side.data(), pixels);
            for (int x = 0; x < pixels; ++x) {
                for (int r = 0; r < 4; ++r) {
                    for (int c = 0; c < 4; ++c) {
                        // Pixel 2, row 1, channel 3 lies at (2 * 4 + 1) * 4 + 3 = 39 in the
                        // layout, and comes from value 2 * 4 + 3 = 11 of row 1.
                        ASSERT_EQ(side[std::size_t((x * 4 + r) * 4 + c)], rows[std::size_t(r)][std::size_t(x * 4 + c)])
                            << hwy::TargetName(target) << " pixel " << x << " row " << r;
                    }
                }
            }
            // The way back starts from fresh markers, so the rows can only match if every value
            // was written again.
            std::vector<std::vector<float>> back(4, std::vector<float>(std::size_t(pixels) * 4, -1.0f));
            const auto out = pointers(back);
            deinterleave_rows(side.data(), out.data(), pixels);
            EXPECT_EQ(back, rows) << hwy::TargetName(target) << " " << pixels;
        }
    }
}

// Rows of straight RGBA bytes, as the vertical pass reads them from a picture.
std::vector<std::vector<std::uint8_t>> rgba_rows(int count, int pixels, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::vector<std::uint8_t>> rows(std::size_t(count), std::vector<std::uint8_t>(std::size_t(pixels) * 4));
    for (auto& row : rows) {
        for (auto& v : row) {
            v = std::uint8_t(random() % 256);
        }
        row[3] = 0;  // a transparent pixel, and an opaque one after it
        // A row of one pixel has just four bytes, so index 7 would be past its end.
        if (pixels > 1) {
            row[7] = 255;
        }
    }
    return rows;
}

std::vector<float> some_weights(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<float> weights(std::size_t(count), 0.0f);
    for (auto& w : weights) {
        // Gives weights from -0.5 to 1.5, negative ones included as a real filter has. The cast to
        // int comes before the subtraction because the generator's values are unsigned and would
        // wrap below zero.
        w = float(int(random() % 2001) - 500) / 1000.0f;
    }
    return weights;
}

TEST_F(SideBySide, CombiningStraightIntoTheLayoutIsCombiningThenLayingOut) {
    constexpr int pixels = 23;
    constexpr int taps = 9;
    const auto source = rgba_rows(taps, pixels, 7);
    std::vector<const std::uint8_t*> source_rows;
    for (const auto& row : source) {
        source_rows.push_back(row.data());
    }
    // Holds nine weights for each of four outputs; the same array serves the runs that ask for
    // fewer.
    const std::vector<float> weights = some_weights(4 * taps, 8);
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (int outputs = 1; outputs <= 4; ++outputs) {
            // All four rows are interleaved below even when fewer are combined, so the rows not
            // asked for enter `want` as zeros. The side-by-side kernel must therefore write zeros
            // there too, over the -1 in `got`.
            std::vector<std::vector<float>> rows(4, std::vector<float>(pixels * 4, 0.0f));
            const auto out = pointers(rows);
            combine_rows(source_rows.data(), taps, weights.data(), outputs, out.data(), pixels * 4);
            std::vector<float> want(pixels * 16);
            interleave_rows(out.data(), want.data(), pixels);
            std::vector<float> got(pixels * 16, -1.0f);
            // The last argument counts float values in one row, four to a pixel, whereas
            // interleave_rows counts pixels.
            combine_rows_side_by_side(source_rows.data(), taps, weights.data(), outputs, got.data(), pixels * 4);
            EXPECT_EQ(got, want) << hwy::TargetName(target) << " with " << outputs << " outputs";
        }
    }
}

// The vertical pass premultiplies the source's bytes as it reads them: its
// sums must be those of rows premultiplied first, bit for bit, in the vector
// lanes and in the last values of a row, which go one at a time.
TEST_F(SideBySide, CombiningBytesIsCombiningTheirPremultipliedFloats) {
    constexpr int taps = 13;
    const std::vector<float> weights = some_weights(4 * taps, 3);
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (const int pixels : {1, 3, 8, 37}) {
            const auto source = rgba_rows(taps, pixels, unsigned(pixels));
            // Sized in full at once, so the row pointers collected below stay valid while the rows
            // are filled.
            std::vector<std::vector<float>> premultiplied(taps, std::vector<float>(std::size_t(pixels) * 4));
            std::vector<const std::uint8_t*> byte_rows;
            std::vector<const float*> float_rows;
            for (int k = 0; k < taps; ++k) {
                premultiply_floats(source[std::size_t(k)].data(), premultiplied[std::size_t(k)].data(), pixels);
                byte_rows.push_back(source[std::size_t(k)].data());
                float_rows.push_back(premultiplied[std::size_t(k)].data());
            }
            for (int outputs = 1; outputs <= 4; ++outputs) {
                std::vector<std::vector<float>> want(4, std::vector<float>(std::size_t(pixels) * 4, 0.5f));
                // Copied before either kernel runs: rows that neither writes stay equal at 0.5,
                // and a row that only one of them writes shows as a difference.
                std::vector<std::vector<float>> got = want;
                const auto want_rows = pointers(want);
                const auto got_rows = pointers(got);
                combine_rows(float_rows.data(), taps, weights.data(), outputs, want_rows.data(), pixels * 4);
                combine_rows(byte_rows.data(), taps, weights.data(), outputs, got_rows.data(), pixels * 4);
                EXPECT_EQ(got, want) << hwy::TargetName(target) << " " << pixels << " pixels, " << outputs
                                     << " outputs";
            }
        }
    }
}

TEST_F(SideBySide, FiltersEveryRowLikeADoublePrecisionSum) {
    constexpr int pixels = 29;
    constexpr int width = 11;
    constexpr int taps = 7;
    auto rows = premultiplied_rows(pixels, 3);
    const auto in = pointers(rows);
    std::vector<int> first(width);
    std::vector<float> weights(width * taps);
    std::mt19937 random(5);
    for (int x = 0; x < width; ++x) {
        // The first source pixel of each window is at most 29 - 7 = 22, so its last tap, 22 + 6 =
        // 28, is still the last pixel of the row.
        first[std::size_t(x)] = int(random() % (pixels - taps + 1));
        for (int k = 0; k < taps; ++k) {
            // Weights run from -0.2 to 0.8 and are not normalised; the filter has to give the
            // plain weighted sum.
            weights[std::size_t(x * taps + k)] = float(int(random() % 1001) - 200) / 1000.0f;
        }
    }
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<float> side(pixels * 16);
        interleave_rows(in.data(), side.data(), pixels);
        std::vector<float> out(width * 16);
        // `first` counts pixels, not floats, and the seven weights of output `x` begin at `x *
        // taps`, as the sum below reads them.
        filter_interleaved(side.data(), 0, first.data(), weights.data(), taps, out.data(), width);
        for (int x = 0; x < width; ++x) {
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    double want = 0.0;
                    for (int k = 0; k < taps; ++k) {
                        want += double(weights[std::size_t(x * taps + k)]) *
                                rows[std::size_t(r)][std::size_t((first[std::size_t(x)] + k) * 4 + c)];
                    }
                    // 65025 is 255 * 255, the largest premultiplied colour. Over seven taps the
                    // tolerance comes to about 0.46, under half a unit on that scale, to allow for
                    // single-precision rounding.
                    EXPECT_NEAR(out[std::size_t((x * 4 + r) * 4 + c)], want, 1e-6 * 65025.0 * taps)
                        << hwy::TargetName(target) << " pixel " << x << " row " << r;
                }
            }
        }
    }
}

TEST_F(SideBySide, UnpremultipliesEachRowAsOnItsOwn) {
    constexpr int pixels = 19;
    auto rows = premultiplied_rows(pixels, 11);
    const auto in = pointers(rows);
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<float> side(pixels * 16);
        interleave_rows(in.data(), side.data(), pixels);
        for (int count = 1; count <= 4; ++count) {
            // The markers tell written rows from untouched ones: with a count of 2, rows 2 and 3
            // must still hold them afterwards.
            std::vector<std::vector<std::uint32_t>> words(4, std::vector<std::uint32_t>(pixels, 0xdeadbeef));
            std::vector<std::vector<std::uint8_t>> bytes(4, std::vector<std::uint8_t>(pixels * 4, 0xab));
            std::vector<std::uint32_t*> word_rows;
            std::vector<std::uint8_t*> byte_rows;
            // Four valid pointers are passed whatever the count, so a kernel that ignored it would
            // spoil the markers instead of writing through a missing pointer.
            for (int r = 0; r < 4; ++r) {
                word_rows.push_back(words[std::size_t(r)].data());
                byte_rows.push_back(bytes[std::size_t(r)].data());
            }
            unpremultiply_argb_interleaved(side.data(), count, word_rows.data(), pixels);
            unpremultiply_interleaved(side.data(), count, byte_rows.data(), pixels);
            for (int r = 0; r < 4; ++r) {
                std::vector<std::uint32_t> want_words(pixels, 0xdeadbeef);
                std::vector<std::uint8_t> want_bytes(pixels * 4, 0xab);
                // Rows within the count are converted on their own from the original floats; the
                // others keep the markers as their expected content.
                if (r < count) {
                    unpremultiply_argb_row(rows[std::size_t(r)].data(), want_words.data(), pixels);
                    unpremultiply_row(rows[std::size_t(r)].data(), want_bytes.data(), pixels);
                }
                EXPECT_EQ(words[std::size_t(r)], want_words)
                    << hwy::TargetName(target) << " row " << r << " of " << count;
                EXPECT_EQ(bytes[std::size_t(r)], want_bytes)
                    << hwy::TargetName(target) << " row " << r << " of " << count;
            }
        }
    }
}

}  // namespace
}  // namespace cobble
