/*
 * Checks resample() on pictures whose right answer is known without a second resampler: flat
 * colours, pictures that vary along one axis, colour hidden under zero alpha, a hard edge, and
 * sizes that must be refused. Pictures come from the test helpers or are filled through a
 * PictureWriter, which is then moved into the Picture that resample() reads. Expected values are
 * exact wherever the filter cannot change them. Loose bounds are used only near the hard edge and
 * for the count of visible pixels.
 */
#include "render/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

#include "pixels/size_limits.h"
#include "resample_case.h"
#include "test_pictures.h"

namespace cobble {
namespace {

using test::color_at;
using test::detailed_picture;
using test::flat_picture;

class FlatResample : public ::testing::TestWithParam<ResampleCase> {};

// Normalised weights and alpha weighting leave a flat picture flat, whether
// opaque, translucent or fully transparent, at the edges as in the middle,
// down to an alpha of 1, whose colour has the fewest steps to spare.
TEST_P(FlatResample, StaysFlat) {
    const ResampleCase c = GetParam();
    for (const Color color : {Color{200, 30, 90, 255}, Color{17, 240, 128, 77}, Color{0, 0, 0, 0},
                              Color{255, 255, 255, 255}, Color{255, 1, 3, 1}, Color{1, 254, 127, 2}}) {
        const Picture out = resample(flat_picture(c.source_width, c.source_height, color), c.width, c.height);
        ASSERT_EQ(out.width, c.width);
        ASSERT_EQ(out.height, c.height);
        EXPECT_EQ(out, flat_picture(c.width, c.height, color));
    }
}

// The sizes mix shrinking, enlarging, one axis left as it is and single pixels. 1280 x 16 to 20 x
// 256 shrinks 64 times across while it enlarges 16 times down, and the last case swaps the axes,
// so both directions are tried on each axis.
INSTANTIATE_TEST_SUITE_P(Sizes, FlatResample,
                         ::testing::Values(ResampleCase{40, 30, 20, 15}, ResampleCase{40, 30, 80, 60},
                                           ResampleCase{7, 5, 3, 2}, ResampleCase{3, 2, 17, 11},
                                           ResampleCase{50, 8, 1, 1}, ResampleCase{1, 1, 9, 4},
                                           ResampleCase{301, 201, 150, 100}, ResampleCase{64, 64, 64, 21},
                                           ResampleCase{64, 64, 33, 64}, ResampleCase{640, 384, 10, 6},
                                           ResampleCase{5, 3, 80, 48}, ResampleCase{1280, 16, 20, 256},
                                           ResampleCase{16, 1280, 256, 20}));

// With both sizes kept neither axis is filtered, so even a detailed picture must come back byte
// for byte, with no rounding allowed for.
TEST(Resample, SameSizeReturnsThePictureUnchanged) {
    const Picture source = detailed_picture(31, 17, 4);
    EXPECT_EQ(resample(source, 31, 17), source);
}

// An axis whose size stays is not filtered: rows that differ from each other
// keep their own values exactly when only the width changes, and columns when
// only the height changes.
TEST(Resample, AnAxisOfUnchangedSizeIsLeftAlone) {
    PictureWriter written_rows(24, 6);
    for (int y = 0; y < written_rows.height; ++y) {
        for (int x = 0; x < written_rows.width; ++x) {
            std::uint8_t* p = written_rows.pixel(x, y);
            // Each value fits a byte over the six rows: at y = 5 they are 200, 105, 7 and 255.
            // Alpha starts at 40, so no row is transparent, and it differs from row to row, so any
            // mixing of rows would change it.
            p[0] = std::uint8_t(y * 40);
            p[1] = std::uint8_t(255 - y * 30);
            p[2] = 7;
            p[3] = std::uint8_t(40 + y * 43);
        }
    }
    const Picture rows = std::move(written_rows);
    const Picture narrower = resample(rows, 10, 6);
    for (int y = 0; y < rows.height; ++y) {
        for (int x = 0; x < narrower.width; ++x) {
            // Each row has one colour from end to end, so its column 0 is the expected value at
            // every x of the result.
            EXPECT_EQ(color_at(narrower, x, y), color_at(rows, 0, y)) << x << "," << y;
        }
    }

    PictureWriter written_columns(6, 24);
    for (int y = 0; y < written_columns.height; ++y) {
        for (int x = 0; x < written_columns.width; ++x) {
            // Column x takes the colour of row x of the first picture, which turns the stripes on
            // their side. The width must therefore not exceed the 6 rows there are to copy from.
            std::copy_n(rows.pixel(0, x), 4, written_columns.pixel(x, y));
        }
    }
    const Picture columns = std::move(written_columns);
    const Picture taller = resample(columns, 6, 50);
    for (int y = 0; y < taller.height; ++y) {
        for (int x = 0; x < taller.width; ++x) {
            EXPECT_EQ(color_at(taller, x, y), color_at(columns, x, 0)) << x << "," << y;
        }
    }
}

// The colour under fully transparent pixels has no weight: next to opaque red,
// hidden green must not show up anywhere, however far the filter reaches.
TEST(Resample, HiddenColourDoesNotBleed) {
    PictureWriter written(30, 20);
    for (int y = 0; y < written.height; ++y) {
        for (int x = 0; x < written.width; ++x) {
            // Blocks of 5 x 4 pixels form a chequerboard of 6 by 5 blocks, 15 of them visible. Red
            // and hidden green thus meet along both axes, within reach of either pass.
            const bool visible = (x / 5 + y / 4) % 2 == 0;
            const Color c = visible ? Color{255, 0, 0, 255} : Color{0, 255, 0, 0};
            std::uint8_t* p = written.pixel(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    const Picture source = std::move(written);
    for (const ResampleCase c :
         {ResampleCase{30, 20, 15, 10}, ResampleCase{30, 20, 61, 39}, ResampleCase{30, 20, 7, 20}}) {
        const Picture out = resample(source, c.width, c.height);
        int visible = 0;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                const Color got = color_at(out, x, y);
                // A result with no alpha must have no colour left either. Where some alpha
                // remains, even a little, the colour must be pure red, since stored colour is not
                // scaled by alpha.
                if (got.a == 0) {
                    EXPECT_EQ(got, (Color{0, 0, 0, 0})) << x << "," << y;
                } else {
                    ++visible;
                    EXPECT_EQ(got.r, 255) << x << "," << y;
                    EXPECT_EQ(got.g, 0) << x << "," << y;
                    EXPECT_EQ(got.b, 0) << x << "," << y;
                }
            }
        }
        // Without this count a wholly transparent result would pass the loop above. For 15 x 10
        // the bound is 150 / 4 = 37 pixels, well under the half that is visible in the source.
        EXPECT_GT(visible, out.width * out.height / 4);
    }
}

// A sharp edge rings under Lanczos: the undershoot on the dark side and the
// overshoot on the light side must be clamped, not wrapped round.
TEST(Resample, RingingIsClampedNotWrapped) {
    PictureWriter edge(12, 1);
    for (int x = 0; x < 12; ++x) {
        std::fill_n(edge.pixel(x, 0), 3, std::uint8_t(x < 6 ? 0 : 255));
        edge.pixel(x, 0)[3] = 255;
    }
    const Picture source = std::move(edge);
    const Picture out = resample(source, 40, 1);
    const double scale = 12.0 / 40.0;
    for (int x = 0; x < out.width; ++x) {
        // The output pixel's centre in source coordinates, where the edge lies at 6. Pixel 17
        // falls at 5.25 and must be dark, pixel 22 at 6.75 and must be light; 18 to 21 lie between
        // 5.5 and 6.5, on the slope itself, and are held only to full alpha.
        const double centre = (x + 0.5) * scale;
        const Color got = color_at(out, x, 0);
        EXPECT_EQ(got.a, 255);
        if (centre < 5.5) {
            // A small undershoot that wrapped would land near 255, and an overshoot near 0, so
            // these wide bounds still catch either one.
            EXPECT_LT(got.r, 40) << x;
        } else if (centre > 6.5) {
            EXPECT_GT(got.r, 215) << x;
        }
        // The first light pixel has its centre at 6.5, more than 3 source pixels from here, so it
        // must have no influence and the result is exactly black. This covers output pixels 0 to
        // 11, the last at 3.45.
        if (centre < 3.5) {
            EXPECT_EQ(got, (Color{0, 0, 0, 255})) << x;
        }
    }
}

// The text is looked for anywhere in the exception's message, so it need hold only the refused
// size, be it the source's or the target's.
struct BadCase : ResampleCase {
    std::string sizes_in_message;
};

// GoogleTest's generic printer matches the derived type better than the base's PrintTo does, so
// without this overload the case would not be named by its sizes.
void PrintTo(const BadCase& c, std::ostream* out) { PrintTo(static_cast<const ResampleCase&>(c), out); }

class ResampleErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(ResampleErrors, ThrowWithTheSizes) {
    const BadCase c = GetParam();
    // Built outside the try block, so flat_picture must itself accept empty sizes such as 0 x 0;
    // an exception from it would fail the test.
    const Picture source = flat_picture(c.source_width, c.source_height, {1, 2, 3, 4});
    try {
        resample(source, c.width, c.height);
        // FAIL returns from the test, so it does not pass through the catch below. An exception of
        // another type is not caught here and fails the test too.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(c.sizes_in_message), std::string::npos) << e.what();
    }
}

// 8193 x 8193 has both sides under max_side, so it is the product, 67125249 pixels, that must be
// refused. The last case spells out 32768, which ties the test to a max_side of 32767.
INSTANTIATE_TEST_SUITE_P(Cases, ResampleErrors,
                         ::testing::Values(BadCase{{0, 0, 10, 10}, "0 x 0"}, BadCase{{5, 0, 10, 10}, "5 x 0"},
                                           BadCase{{10, 10, 0, 5}, "0 x 5"}, BadCase{{10, 10, 5, 0}, "5 x 0"},
                                           BadCase{{10, 10, -3, 5}, "-3 x 5"},
                                           BadCase{{10, 10, max_side + 1, 1}, std::to_string(max_side + 1) + " x 1"},
                                           BadCase{{10, 10, 8193, 8193}, "8193 x 8193"},
                                           BadCase{{10, 10, 1, max_side + 1}, "x 32768"}));

}  // namespace
}  // namespace cobble
