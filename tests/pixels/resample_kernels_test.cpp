// The row kernels of the resampler against plain integer sums written here
// from the fixed point of fixed_point.h. Integer sums are exact, so every
// instruction set must give exactly these sums; odd lengths leave tails for
// the scalar lanes of each kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "each_kernel_target.h"
#include "hwy/targets.h"
#include "pixels/fixed_point.h"
#include "pixels/look.h"
#include "pixels/look_rows.h"
#include "pixels/premultiply_rows.h"
#include "pixels/resample_rows.h"
#include "pixels/row_pairs.h"
#include "pixels/side_by_side.h"
#include "pixels/side_by_side_rows.h"

namespace cobble {
namespace {

using ResampleKernels = test::EachKernelTarget;

// Rows of straight RGBA bytes, with a transparent pixel and an opaque white
// one first, as the passes read them from a picture.
std::vector<std::vector<std::uint8_t>> rgba_rows(int count, int pixels, unsigned seed) {
    // The engine's raw output is used with a fixed seed. The C++ standard fixes what mt19937
    // yields, so the same count, pixels and seed give the same rows on every platform, and a
    // failure can be repeated.
    std::mt19937 random(seed);
    std::vector<std::vector<std::uint8_t>> rows(std::size_t(count), std::vector<std::uint8_t>(std::size_t(pixels) * 4));
    for (auto& row : rows) {
        for (auto& v : row) {
            v = std::uint8_t(random() % 256);
        }
        // Only the alpha is cleared; the three colour bytes keep their random values. A kernel
        // that forgot to multiply by alpha would show them in the sums, where a transparent pixel
        // must read as plain zero less the offset.
        row[3] = 0;
        // A row of one pixel has no bytes 4 to 7, so the white pixel is left out of it.
        if (pixels > 1) {
            row[4] = row[5] = row[6] = row[7] = 255;
        }
    }
    return rows;
}

// This overload takes rows that are const and hands out read-only pointers. They point into the
// rows' own storage, so the rows must outlive them and must not be resized meanwhile.
template <class T>
std::vector<const T*> pointers(const std::vector<std::vector<T>>& rows) {
    std::vector<const T*> out;
    for (const auto& row : rows) {
        out.push_back(row.data());
    }
    return out;
}

// Picked for rows that are not const, so that a kernel can write through the pointers. Callers
// often pass pointers(x).data() straight to a kernel: the temporary vector lives until the end of
// that full expression, long enough for the call but not for keeping the result.
template <class T>
std::vector<T*> pointers(std::vector<std::vector<T>>& rows) {
    std::vector<T*> out;
    for (auto& row : rows) {
        out.push_back(row.data());
    }
    return out;
}

// Weights from -0.25 to 1 times one over the taps of the row that are not
// zero, so that the sums stay within the bounds of fixed_point.h, with runs of
// zeros at either end of a row as the vertical pass's groups have.
std::vector<std::int16_t> some_weights(int rows, int taps, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::int16_t> weights(std::size_t(rows * taps));
    for (int r = 0; r < rows; ++r) {
        // Each row has one window of `taken` taps that may be nonzero, starting at tap min(r,
        // zeros). With 4 rows and 7 taps, zeros is 3 and taken 4, so row 0 uses taps 0 to 3 and
        // row 3 uses taps 3 to 6. With 4 rows and 2 taps the window is one tap wide, and rows 1 to
        // 3 share tap 1.
        const int zeros = std::min(rows - 1, taps - 1);
        const int taken = taps - zeros;
        for (int k = 0; k < taps; ++k) {
            const bool outside = k < std::min(r, zeros) || k >= taken + std::min(r, zeros);
            // The remainder below runs from 0 to top + top / 4, so a weight lies between -top / 4
            // and top. As taken * top is at most weight_one, the absolute weights of a row add up
            // to no more than weight_one. A weight inside the window can still come out as zero.
            const int top = weight_one / taken;
            weights[std::size_t(r * taps + k)] =
                outside ? 0 : std::int16_t(int(random() % unsigned(top + top / 4 + 1)) - top / 4);
        }
    }
    return weights;
}

// some_weights() with each row's first weight that is not zero 1.29 times
// weight_one and its second -0.28 times, as Lanczos's are beside an edge: most
// sums of such rows overshoot 16 bits, so their whole values need both halves.
std::vector<std::int16_t> overshooting_weights(int rows, int taps, unsigned seed) {
    std::vector<std::int16_t> weights = some_weights(rows, taps, seed);
    for (int r = 0; r < rows; ++r) {
        // The same place as the start of the window in some_weights(), which is min(r, zeros) with
        // zeros the lesser of rows - 1 and taps - 1. The two must change together, or the large
        // weight would land in a run of zeros.
        const int first = std::min({r, rows - 1, taps - 1});
        weights[std::size_t(r * taps + first)] = 31700;
        // A zero here is usually the run after a window of one tap, which must stay zero. The row
        // then keeps 1.29 as its sole weight and overshoots even more. With a single tap there is
        // no second weight at all, hence the bounds test first.
        if (first + 1 < taps && weights[std::size_t(r * taps + first + 1)] != 0) {
            weights[std::size_t(r * taps + first + 1)] = -7000;
        }
    }
    return weights;
}

// Each row's weights in pairs, as the vertical pass takes them.
std::vector<std::uint32_t> pairs_of(const std::vector<std::int16_t>& weights, int rows, int taps) {
    // Rows are laid out tap_pairs(taps) words apart, so each row begins with a pair of its own and
    // no pair mixes weights of two rows, also when the number of taps is odd.
    std::vector<std::uint32_t> pairs(std::size_t(rows * tap_pairs(taps)));
    for (int r = 0; r < rows; ++r) {
        weight_pairs(weights.data() + r * taps, taps, pairs.data() + r * tap_pairs(taps));
    }
    return pairs;
}

// Value i of a row of straight bytes: the premultiplied channel, on the scale
// of 255 x 255, less the offset.
std::int64_t value_of(const std::uint8_t* row, int i) {
    // i / 4 * 4 rounds down to the pixel's first byte. For i = 6 that is byte 4, and the value is
    // row[6] * row[7]; for i = 7 it is 255 * row[7]. Alpha is multiplied by 255 so that it shares
    // the colours' scale of 0 to 65025. Without the offset that range would not fit the signed
    // 16-bit buffers the tests below compare with these values.
    const std::uint8_t* pixel = row + i / 4 * 4;
    return (i % 4 == 3 ? 255 * pixel[3] : row[i] * pixel[3]) - value_offset;
}

TEST_F(ResampleKernels, ReadSourceBytesAsPremultipliedValues) {
    // One tap of weight one: the sums are the values the kernels read.
    const auto source = rgba_rows(1, 7, 4);
    const auto rows = pointers(source);
    // This is the integer 1, not weight_one, so nothing is scaled. As a 32-bit word it has 1 in
    // its low half and zero in its high half, where the weight of a second tap would be.
    const std::vector<std::uint32_t> one = {1};
    for (const std::int64_t target : targets()) {
        // Highway chooses the instruction set at run time. This override makes the kernel calls
        // after it go to the one target, so it has to come before them in each round of the loop.
        hwy::SetSupportedTargetsForTest(target);
        std::vector<std::vector<std::int32_t>> out(1, std::vector<std::int32_t>(7 * 4));
        combine_rows(rows.data(), 1, one.data(), 1, pointers(out).data(), 7 * 4);
        for (int i = 0; i < 7 * 4; ++i) {
            ASSERT_EQ(out[0][std::size_t(i)], value_of(source[0].data(), i)) << hwy::TargetName(target) << " " << i;
        }
        // The transparent pixel and the opaque white one at the extremes.
        EXPECT_EQ(out[0][3], -value_offset);
        // Colour and alpha reach the same top, 255 * 255 = 65025, in the opaque white pixel that
        // rgba_rows() puts second.
        EXPECT_EQ(out[0][4], 65025 - value_offset);
        EXPECT_EQ(out[0][7], 65025 - value_offset);
    }
}

// Taps are the source rows that are summed, pixels the length of those rows.
struct Sums {
    int taps, pixels;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failing test in words instead of raw bytes. It must stay in the namespace of Sums for that.
void PrintTo(const Sums& s, std::ostream* out) { *out << s.taps << " taps, " << s.pixels << " pixels"; }

// Joins the parameter to the fixture the other tests use, so that a TEST_P body has both targets()
// and GetParam().
class SumsDown : public ResampleKernels, public testing::WithParamInterface<Sums> {};

// Odd and even taps (the pairs of the multiply-adds), rows shorter than a
// vector, a vector and a tail, and many vectors.
INSTANTIATE_TEST_SUITE_P(Lengths, SumsDown,
                         testing::Values(Sums{1, 5}, Sums{2, 1}, Sums{7, 3}, Sums{8, 4}, Sums{13, 37}, Sums{64, 70}));

// For each target the kernels are run in two ways on the same rows: combine_rows() gives exact
// 32-bit sums, checked for equality, and combine_rows_side_by_side() gives rounded whole values in
// one shared block, checked within a tolerance and then bit for bit between targets.
TEST_P(SumsDown, AreTheSumsOfTheBytesValues) {
    const auto [taps, pixels] = GetParam();
    const auto source = rgba_rows(taps, pixels, unsigned(taps * pixels));
    const auto rows = pointers(source);
    // Kept outside the loop over targets: the first target run fills an entry, and each later one
    // is compared with it. There is one entry for each kind of weights and each number of outputs.
    std::vector<std::int16_t> first_sides[2][max_group];
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        // One counter covers both kinds of weights. Forms 0 to max_group - 1 give 1 to max_group
        // outputs with ordinary weights, and the next max_group forms repeat those outputs with
        // overshooting ones.
        for (int form = 0; form < 2 * max_group; ++form) {
            const bool overshoot = form >= max_group;
            const int outputs = form % max_group + 1;
            const std::vector<std::int16_t> weights = overshoot ? overshooting_weights(outputs, taps, unsigned(outputs))
                                                                : some_weights(outputs, taps, unsigned(outputs));
            const std::vector<std::uint32_t> pairs = pairs_of(weights, outputs, taps);
            std::vector<std::vector<std::int32_t>> out(std::size_t(outputs),
                                                       std::vector<std::int32_t>(std::size_t(pixels) * 4));
            combine_rows(rows.data(), taps, pairs.data(), outputs, pointers(out).data(), pixels * 4);
            // Low halves fill the first plane and high halves the second, with 16 values a pixel
            // in each: four channels of four rows. The filler 7 exposes slots a kernel leaves
            // unwritten. Since the high plane is searched for nonzero values below, a kernel has
            // to write its zeros there even when it reports no high halves.
            std::vector<std::int16_t> side(std::size_t(pixels) * 16 * 2, 7);
            const std::size_t plane = std::size_t(pixels) * 16;
            const bool said_high =
                combine_rows_side_by_side(rows.data(), taps, pairs.data(), outputs, side.data(), plane, pixels * 4);
            // The rounding goes through floats, alike on every target.
            auto& first_side = first_sides[overshoot ? 1 : 0][std::size_t(outputs - 1)];
            if (first_side.empty()) {
                first_side = side;
            }
            EXPECT_EQ(side, first_side) << hwy::TargetName(target) << " with " << outputs << " outputs"
                                        << (overshoot ? ", overshooting" : "");
            // The low half is signed, so a high half differs from zero just when the value lies
            // outside -32768 to 32767. For example -1 is stored as -1 and 0, while 40000 is stored
            // as -25536 and 1, as 40000 - 65536 = -25536.
            const bool high_halves = std::any_of(side.begin() + std::ptrdiff_t(plane), side.end(),
                                                 [](std::int16_t high) { return high != 0; });
            EXPECT_EQ(high_halves, overshoot) << hwy::TargetName(target) << " with " << outputs << " outputs";
            EXPECT_EQ(said_high, high_halves) << hwy::TargetName(target) << " with " << outputs << " outputs";
            // The loop runs over max_group rows, not just the outputs, because the block has room
            // for a full group and the rows nobody asked for must hold transparent pixels rather
            // than filler.
            for (int r = 0; r < max_group; ++r) {
                for (int i = 0; i < pixels * 4; ++i) {
                    std::int64_t want = 0;
                    // The test of r against outputs belongs in the condition: the weights have
                    // just `outputs` rows, so a later row would read past their end.
                    for (int k = 0; k < taps && r < outputs; ++k) {
                        want += weights[std::size_t(r * taps + k)] * value_of(source[std::size_t(k)].data(), i);
                    }
                    if (r < outputs) {
                        ASSERT_EQ(out[std::size_t(r)][std::size_t(i)], want)
                            << hwy::TargetName(target) << " row " << r << " of " << outputs << ", value " << i
                            << (overshoot ? ", overshooting" : "");
                    } else {
                        want = -std::int64_t{sum_offset};  // a transparent pixel
                    }
                    // Side by side: rounded to whole values, in halves. The
                    // rounding goes through a float's 24 bits, which move
                    // the largest sums' values by up to 0.003 first.
                    const std::size_t at = side_by_side_index(i, r);
                    // Half a unit is the most that rounding to a whole value can move it; the rest
                    // of 0.504 covers the float step. A tolerance cannot tell which way a near tie
                    // went, which is why the blocks of all targets are also compared for equality
                    // above.
                    ASSERT_NEAR(double(side[at] + 65536 * side[plane + at]), double(want) / weight_one, 0.504)
                        << hwy::TargetName(target) << " side by side, row " << r << " of " << outputs << ", value " << i
                        << (overshoot ? ", overshooting" : "");
                    ASSERT_GE(side[at], -32768);
                }
            }
        }
    }
}

// Whole values between the passes, in halves: beyond 16 bits either way, or
// (`narrow`) within them, where the kernels sum the low halves alone.
std::vector<std::vector<std::int16_t>> split_rows(int count, int values, unsigned seed, bool narrow = false) {
    std::mt19937 random(seed);
    std::vector<std::vector<std::int16_t>> rows(std::size_t(count), std::vector<std::int16_t>(std::size_t(values) * 2));
    for (auto& row : rows) {
        for (int i = 0; i < values; ++i) {
            // Wide values run from -50000 to 69999, narrow ones from -32768 to 32767. The
            // remainder is cast to a signed type before the subtraction, as unsigned arithmetic
            // would wrap below zero.
            const std::int32_t value =
                narrow ? std::int32_t(random() % 65536) - 32768 : std::int32_t(random() % 120000) - 50000;
            // Each row holds all its low halves and then all its high halves, so the two halves of
            // one value are `values` elements apart. That distance is what the tests pass on as
            // the plane.
            row[std::size_t(i)] = split_low(value);
            row[std::size_t(values + i)] = split_high(value);
        }
    }
    return rows;
}

std::int64_t whole_of(const std::int16_t* low, std::size_t plane, std::size_t i) {
    // Undoes the split: -25536 and 1 give -25536 + 65536 = 40000. The product is taken in 64 bits,
    // so no pair of halves can overflow it.
    return low[i] + 65536 * std::int64_t{low[plane + i]};
}

TEST_P(SumsDown, AreTheSumsOfSplitValues) {
    const auto [taps, pixels] = GetParam();
    const int values = pixels * 4;
    // The call to combine_rows() below has no argument that tells narrow rows from wide ones, so
    // both must come out right from the same call.
    for (const bool narrow : {false, true}) {
        const auto source = split_rows(taps, values, unsigned(taps + pixels), narrow);
        const auto rows = pointers(source);
        for (const std::int64_t target : targets()) {
            hwy::SetSupportedTargetsForTest(target);
            for (int outputs = 1; outputs <= max_group; ++outputs) {
                const std::vector<std::int16_t> weights = some_weights(outputs, taps, unsigned(outputs + 10));
                const std::vector<std::uint32_t> pairs = pairs_of(weights, outputs, taps);
                std::vector<std::vector<std::int32_t>> out(static_cast<std::size_t>(outputs),
                                                           std::vector<std::int32_t>(values));
                combine_rows(rows.data(), std::size_t(values), taps, pairs.data(), outputs, pointers(out).data(),
                             values);
                for (int r = 0; r < outputs; ++r) {
                    for (int i = 0; i < values; ++i) {
                        std::int64_t want = 0;
                        for (int k = 0; k < taps; ++k) {
                            want += weights[std::size_t(r * taps + k)] *
                                    whole_of(source[std::size_t(k)].data(), std::size_t(values), std::size_t(i));
                        }
                        // Only the whole sum is bounded; the kernel's lanes wrap.
                        ASSERT_EQ(out[std::size_t(r)][std::size_t(i)], std::int32_t(std::uint32_t(want)))
                            << hwy::TargetName(target) << (narrow ? " narrow" : "") << " row " << r << " of " << outputs
                            << ", value " << i;
                    }
                }
            }
        }
    }
}

// Through a look, the values are those of the looked bytes: the look's
// kernel is tested on its own (look_rows_test.cpp). Rows longer than the
// pieces a look is applied in, too.
TEST_F(ResampleKernels, PairTwoRowsValueByValue) {
    Look stepped;
    stepped.map.then_brighten(9);
    Look filled_and_mapped{Color{177, 53, 70, 200}, ChannelMap()};
    // Eight steps, with 9 where s is even and 11 where it is odd, on top of a fill colour, so that
    // this look differs from the one with a single step and from the empty one.
    for (int s = 0; s < 8; ++s) filled_and_mapped.map.then_brighten(s % 2 ? 11 : 9);
    for (const Look& look : {Look(), stepped, filled_and_mapped}) {
        for (const int pixels : {1, 3, 4, 5, 37, 150}) {
            const auto source = rgba_rows(2, pixels, unsigned(pixels + 50));
            auto looked = source;
            for (auto& row : looked) {
                // The rows are changed in place, and before the loop over targets, so that every
                // target is measured against the same looked bytes. The kernel under test still
                // gets the untouched `source` and must apply the look itself.
                look_rows(look, row.data(), row.data(), std::size_t(pixels));
            }
            for (const std::int64_t target : targets()) {
                hwy::SetSupportedTargetsForTest(target);
                // One value more than the pair row holds, to see that it stays.
                std::vector<std::int16_t> pair(std::size_t(pixels) * 8 + 1, 7);
                const auto rows = pointers(source);
                pair_rows(look, rows.data(), 1, pair.data(), 0, pixels, 64);
                for (int i = 0; i < pixels * 4; ++i) {
                    // The two rows alternate value by value: value i of the first is at 2 * i and
                    // that of the second at 2 * i + 1. Value 5, for example, takes elements 10 and
                    // 11, side by side as a multiply-add with a pair of weights needs them.
                    ASSERT_EQ(pair[2 * std::size_t(i)], value_of(looked[0].data(), i))
                        << hwy::TargetName(target) << " " << pixels << " pixels, value " << i;
                    ASSERT_EQ(pair[2 * std::size_t(i) + 1], value_of(looked[1].data(), i))
                        << hwy::TargetName(target) << " " << pixels << " pixels, value " << i;
                }
                EXPECT_EQ(pair.back(), 7) << hwy::TargetName(target);
            }
        }
    }
}

// Pair rows of values anywhere in 16 bits, the extremes among them.
std::vector<std::int16_t> pair_values(int pairs, std::size_t stride, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::int16_t> values(std::size_t(pairs) * stride);
    for (auto& v : values) {
        v = std::int16_t(int(random() % 65536) - 32768);
    }
    // The extremes are neighbours in one pair. With the weights 31700 and -7000 both products are
    // negative: -1038745600 - 229369000 = -1268114600, a large sum that still fits 32 bits.
    values[0] = -32768;
    values[1] = 32767;
    return values;
}

TEST_P(SumsDown, InPairsAreTheSumsOfThePairsHoweverSplit) {
    const auto [taps, pixels] = GetParam();
    const int count = pixels * 4;
    const int pairs = tap_pairs(taps);
    // Each pair row a little longer than the values summed, as a batch's are.
    const std::size_t stride = std::size_t(count) * 2 + 16;
    const auto values = pair_values(pairs, stride, unsigned(taps * 3 + pixels));
    for (const bool overshoot : {false, true}) {
        const std::vector<std::int16_t> weights =
            overshoot ? overshooting_weights(1, taps, unsigned(taps)) : some_weights(1, taps, unsigned(taps));
        const std::vector<std::uint32_t> weight_pairs_of_row = pairs_of(weights, 1, taps);
        std::vector<std::int32_t> want(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::int64_t sum = 0;
            for (int k = 0; k < taps; ++k) {
                // Tap k is in pair row k / 2, at the even or odd element by k % 2. Tap 5 of value
                // 3 is at 2 * stride + 7. With an odd number of taps the odd elements of the last
                // pair row hold random values that no tap uses, and the kernel must add nothing
                // for them.
                sum += weights[std::size_t(k)] * values[std::size_t(k / 2) * stride + 2 * std::size_t(i) + k % 2];
            }
            want[std::size_t(i)] = std::int32_t(sum);
            // Checks the test's own data: the narrowed sum must equal the 64-bit one, or the
            // comparisons below would be with a wrapped number.
            ASSERT_EQ(std::int64_t{want[std::size_t(i)]}, sum);  // within 32 bits
        }
        for (const std::int64_t target : targets()) {
            hwy::SetSupportedTargetsForTest(target);
            // Fresh sums start from zero whatever the memory held.
            std::vector<std::int32_t> once(std::size_t(count) + 1, 123456);
            add_row_pairs(values.data(), stride, pairs, weight_pairs_of_row.data(), once.data(), count, true);
            EXPECT_EQ(std::vector<std::int32_t>(once.begin(), once.end() - 1), want)
                << hwy::TargetName(target) << (overshoot ? ", overshooting" : "");
            EXPECT_EQ(once.back(), 123456) << hwy::TargetName(target);
            // A first run of pairs, then the rest added to it.
            for (const int split : {1, pairs / 2, pairs - 1}) {
                if (split < 1 || split >= pairs) {
                    continue;
                }
                // The first run is told to start afresh and must overwrite the -5, while the
                // second must keep what the first left. Any mix-up of the last argument shifts the
                // result.
                std::vector<std::int32_t> twice(static_cast<std::size_t>(count), -5);
                add_row_pairs(values.data(), stride, split, weight_pairs_of_row.data(), twice.data(), count, true);
                // Values and weights both move on by `split` pairs, the values by whole strides
                // and the weights by one word a pair. Moving just one of them would join rows to
                // the wrong weights.
                add_row_pairs(values.data() + std::size_t(split) * stride, stride, pairs - split,
                              weight_pairs_of_row.data() + split, twice.data(), count, false);
                EXPECT_EQ(twice, want) << hwy::TargetName(target) << " split after " << split << " pairs"
                                       << (overshoot ? ", overshooting" : "");
            }
        }
    }
}

TEST_F(ResampleKernels, LaySumsSideBySideAsWholeValuesInHalves) {
    for (const int pixels : {1, 3, 5, 37}) {
        const int count = pixels * 4;
        std::mt19937 random{unsigned(pixels)};
        for (int outputs = 1; outputs <= max_group; ++outputs) {
            for (const bool wide : {false, true}) {
                // Sums of whole values within 16 bits, or beyond them.
                std::vector<std::vector<std::int32_t>> sums(static_cast<std::size_t>(outputs),
                                                            std::vector<std::int32_t>(static_cast<std::size_t>(count)));
                for (auto& row : sums) {
                    for (auto& sum : row) {
                        const std::int64_t value =
                            wide ? std::int64_t(random() % 120000) - 50000 : std::int64_t(random() % 65536) - 32768;
                        // The added part runs from minus half of weight_one to just under plus
                        // half, so the sums lie all around the whole value, on both sides of it,
                        // and the rounding is put to work rather than handed exact multiples.
                        sum = std::int32_t(value * weight_one + std::int64_t(random() % weight_one) - weight_one / 2);
                    }
                }
                const auto rows = pointers(sums);
                const std::size_t plane = std::size_t(pixels) * 16;
                for (const std::int64_t target : targets()) {
                    hwy::SetSupportedTargetsForTest(target);
                    std::vector<std::int16_t> side(2 * plane, 7);
                    const bool said_high = sums_side_by_side(rows.data(), outputs, side.data(), plane, count);
                    bool high = false;
                    for (int r = 0; r < max_group; ++r) {
                        for (int i = 0; i < count; ++i) {
                            // Rows beyond the outputs are transparent pixels.
                            const std::int32_t want =
                                whole_value(r < outputs ? sums[std::size_t(r)][std::size_t(i)] : -sum_offset);
                            const std::size_t at = side_by_side_index(i, r);
                            ASSERT_EQ(side[at] + 65536 * std::int32_t{side[plane + at]}, want)
                                << hwy::TargetName(target) << " row " << r << " of " << outputs << ", value " << i;
                            high = high || side[plane + at] != 0;
                        }
                    }
                    EXPECT_EQ(said_high, high) << hwy::TargetName(target) << " " << outputs << " outputs";
                    // Checks the random data as much as the kernel: a wide block must contain at
                    // least one value beyond 16 bits, even with a single pixel and output, and a
                    // narrow one none. The seeds are fixed, so this holds in every run or in none.
                    EXPECT_EQ(high, wide) << hwy::TargetName(target) << " " << outputs << " outputs";
                }
            }
        }
    }
}

TEST_F(ResampleKernels, LayEachSourcePixelOfEachRowInItsPlace) {
    for (const int pixels : {1, 5, 16, 37}) {
        const auto source = rgba_rows(4, pixels, unsigned(pixels));
        const auto rows = pointers(source);
        for (const std::int64_t target : targets()) {
            hwy::SetSupportedTargetsForTest(target);
            // One plane is enough here, as the values of bytes less the offset fit 16 bits and
            // have no high halves.
            std::vector<std::int16_t> side(std::size_t(pixels) * 16, 7);
            interleave_rows(rows.data(), side.data(), pixels);
            for (int r = 0; r < 4; ++r) {
                for (int i = 0; i < pixels * 4; ++i) {
                    ASSERT_EQ(side[side_by_side_index(i, r)], value_of(source[std::size_t(r)].data(), i))
                        << hwy::TargetName(target) << " row " << r << ", value " << i;
                }
            }
        }
    }
}

TEST_F(ResampleKernels, DealSumsSideBySideToRowsAsWholeValues) {
    constexpr int pixels = 11;
    std::mt19937 random(9);
    std::vector<std::int32_t> side(pixels * 16);
    for (auto& sum : side) {
        // The remainder stays below 2000000000, which fits a signed 32-bit integer, and the sums
        // then span -1000000000 to 999999999.
        sum = std::int32_t(random() % 2'000'000'000) - 1'000'000'000;
    }
    side[0] = -(weight_one / 2);  // just less than a half from 0
    // One step further than the sum before it, which tips the rounding: that one must become 0 and
    // this one -1, as the last two checks in the loop require.
    side[1] = -(weight_one / 2) - 1;
    std::vector<std::vector<std::int16_t>> first_rows;
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<std::vector<std::int16_t>> rows(4, std::vector<std::int16_t>(pixels * 4 * 2));
        // The distance between the halves is pixels * 4 here, the length of one row, because each
        // target row has its own two planes, unlike the shared block the sums come from.
        deinterleave_rows(side.data(), pointers(rows).data(), pixels * 4, pixels);
        for (int r = 0; r < 4; ++r) {
            for (int i = 0; i < pixels * 4; ++i) {
                const std::int64_t sum = side[side_by_side_index(i, r)];
                ASSERT_NEAR(double(whole_of(rows[std::size_t(r)].data(), pixels * 4, std::size_t(i))),
                            double(sum) / weight_one, 0.501)
                    << hwy::TargetName(target) << " row " << r << ", value " << i;
            }
        }
        if (first_rows.empty()) {
            first_rows = rows;
        }
        EXPECT_EQ(rows, first_rows) << hwy::TargetName(target);
        EXPECT_EQ(whole_of(rows[0].data(), pixels * 4, 0), 0);
        EXPECT_EQ(whole_of(rows[0].data(), pixels * 4, 1), -1);
    }
}

// Target pixel x of each row from `taps` source pixels from first[x] on.
TEST_F(ResampleKernels, FilterAcrossIsTheSumOfEachRowsPixels) {
    constexpr int pixels = 40;
    constexpr int width = 13;
    for (const auto& [taps, narrow] :
         {std::pair{1, false}, std::pair{6, false}, std::pair{7, false}, std::pair{7, true}}) {
        const auto source = rgba_rows(4, pixels, unsigned(taps));
        const auto rows = pointers(source);
        std::vector<std::int16_t> values(pixels * 16);
        interleave_rows(rows.data(), values.data(), pixels);
        // One long row of pixels * 16 values stands for the interleaved block, low halves first,
        // so its plane is pixels * 16.
        const auto split = split_rows(1, pixels * 16, unsigned(taps + 1), narrow);
        std::vector<int> first(width);
        std::mt19937 random(5);
        for (int& f : first) {
            // The results run from 2 to pixels - taps. With 7 taps the remainder is 0 to 31, the
            // start 2 to 33, and the last pixel read at most 33 + 6 = 39, the last of the 40.
            f = int(random() % (pixels - taps + 1 - 2)) + 2;  // the buffers hold pixels from 2 on
        }
        // Made as one row of width * taps weights, so there are no runs of zeros, and each weight
        // is at most weight_one / (width * taps). They are cut into rows of `taps` afterwards by
        // pairs_of().
        const std::vector<std::int16_t> weights = some_weights(1, width * taps, unsigned(taps + 2));
        const std::vector<std::uint32_t> pairs = pairs_of(weights, width, taps);
        for (const std::int64_t target : targets()) {
            hwy::SetSupportedTargetsForTest(target);
            std::vector<std::int32_t> out(width * 16);
            std::vector<std::int32_t> split_out(width * 16);
            // The pointer skips two pixels of 16 values, and the argument 2 tells the kernel so.
            // The entries of `first` still count from the start of the whole row.
            filter_interleaved(values.data() + 2 * 16, 2, first.data(), pairs.data(), taps, out.data(), width);
            // The same skip moves both halves alike, so the plane stays pixels * 16. The flag
            // !narrow says whether there are high halves to be summed.
            filter_interleaved(split[0].data() + 2 * 16, pixels * 16, !narrow, 2, first.data(), pairs.data(), taps,
                               split_out.data(), width);
            for (int x = 0; x < width; ++x) {
                for (int j = 0; j < 16; ++j) {
                    std::int64_t want = 0, want_split = 0;
                    for (int k = 0; k < taps; ++k) {
                        // Pixel first[x] + k, then value j of its 16. A first pixel of 5 with k =
                        // 2 and j = 3 gives 7 * 16 + 3 = 115.
                        const std::size_t at = std::size_t(first[std::size_t(x)] + k) * 16 + std::size_t(j);
                        const std::int64_t w = weights[std::size_t(x * taps + k)];
                        want += w * values[at];
                        want_split += w * whole_of(split[0].data(), pixels * 16, at);
                    }
                    ASSERT_EQ(out[std::size_t(x * 16 + j)], want)
                        << hwy::TargetName(target) << " " << taps << " taps, pixel " << x << ", value " << j;
                    ASSERT_EQ(split_out[std::size_t(x * 16 + j)], std::int32_t(std::uint32_t(want_split)))
                        << hwy::TargetName(target) << " split, " << taps << " taps, pixel " << x << ", value " << j;
                }
            }
        }
    }
}

// The sums of one straight pixel with weights summing to one.
std::vector<std::int32_t> sums_of(const std::vector<std::uint8_t>& rgba) {
    std::vector<std::int32_t> sums(rgba.size());
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // Equal pixels under weights that add up to weight_one sum to the value times weight_one,
        // so these sums are exact and the offset is carried along in them.
        sums[i] = std::int32_t(value_of(rgba.data(), int(i)) * weight_one);
    }
    return sums;
}

// Every straight pixel survives the trip through values and sums and back,
// on every instruction set; the words are those pixels premultiplied.
TEST_F(ResampleKernels, DivideExactSumsBackToTheirPixels) {
    std::vector<std::uint8_t> rgba;
    // Alphas 0, 3 and so on to 255 are 86 steps, and with 7 colours each that makes 602 pixels.
    // This is no multiple of 4, so vectors of four pixels or more leave a tail.
    for (int a = 0; a < 256; a += 3) {
        for (const int c : {0, 1, 2, 127, 128, 254, 255}) {
            rgba.insert(rgba.end(), {std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c / 2), std::uint8_t(a)});
        }
    }
    const int pixels = int(rgba.size() / 4);
    const std::vector<std::int32_t> sums = sums_of(rgba);
    std::vector<std::uint8_t> want = rgba;
    std::vector<std::uint32_t> want_words(static_cast<std::size_t>(pixels));
    for (int p = 0; p < pixels; ++p) {
        // With no alpha all colours premultiply to zero and cannot be got back, so such a pixel is
        // expected as four zero bytes. Others do return: colour 127 at alpha 3 is held as 381, and
        // 381 / 3 is 127 again.
        if (rgba[std::size_t(p * 4 + 3)] == 0) {
            std::fill_n(want.begin() + p * 4, 4, 0);
        }
    }
    premultiply_argb_row(want.data(), want_words.data(), pixels);
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<std::uint8_t> got(rgba.size());
        std::vector<std::uint32_t> words(static_cast<std::size_t>(pixels));
        unpremultiply_row(sums.data(), got.data(), pixels);
        unpremultiply_argb_row(sums.data(), words.data(), pixels);
        EXPECT_EQ(got, want) << hwy::TargetName(target);
        EXPECT_EQ(words, want_words) << hwy::TargetName(target);
    }
}

// Rows side by side divide back as each row on its own.
TEST_F(ResampleKernels, DivideEachRowSideBySideAsOnItsOwn) {
    constexpr int pixels = 19;
    std::vector<std::vector<std::int32_t>> rows;
    for (const auto& row : rgba_rows(4, pixels, 11)) {
        rows.push_back(sums_of(row));
        // Value 5 is the second channel of the opaque white pixel, which is at 65025 already, so
        // three units more put it above its alpha. Both ways of dividing must treat such a sum
        // alike.
        rows.back()[5] += 3 * weight_one;  // and one not exact, over the top of its channel
    }
    std::vector<std::int32_t> side(pixels * 16);
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < pixels * 4; ++i) {
            side[side_by_side_index(i, r)] = rows[std::size_t(r)][std::size_t(i)];
        }
    }
    for (const std::int64_t target : targets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (int count = 1; count <= 4; ++count) {
            // All four rows get buffers whatever the count. The fillers show whether a kernel
            // writes to rows from `count` on, which it must leave as they were.
            std::vector<std::vector<std::uint32_t>> words(4, std::vector<std::uint32_t>(pixels, 0xdeadbeef));
            std::vector<std::vector<std::uint8_t>> bytes(4, std::vector<std::uint8_t>(pixels * 4, 0xab));
            unpremultiply_argb_interleaved(side.data(), count, pointers(words).data(), pixels);
            unpremultiply_interleaved(side.data(), count, pointers(bytes).data(), pixels);
            for (int r = 0; r < 4; ++r) {
                std::vector<std::uint32_t> want_words(pixels, 0xdeadbeef);
                std::vector<std::uint8_t> want_bytes(pixels * 4, 0xab);
                if (r < count) {
                    // The expected row comes from the single-row kernel on the same target. This
                    // test thus shows that the two agree; that the single-row kernel is right is
                    // the matter of the test before.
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
