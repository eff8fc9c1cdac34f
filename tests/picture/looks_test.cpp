/*
 * Checks fills and brightness steps on whole pictures against expected values worked out in
 * integers. Small tables and ramps pin down the rounding of a single fill or step, and later tests
 * chain steps to show how the rounding adds up. The last picture test applies the same presses
 * twice, once as a new picture per press and once gathered in a `Look` that `written_out` applies
 * in one go, and requires equal pixels.
 */
#include "picture/looks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "picture/palette.h"
#include "test_pictures.h"

namespace cobble {
namespace {

using test::color_at;
using test::flat_picture;

// The original's alpha m weighs the flat colour against the pixel's own value,
// for all four channels: (o * (255 - m) + f * m) / 255, rounded.
TEST(FillSilhouette, BlendsByTheOriginalsAlpha) {
    // Alpha goes through the same blend as the colours, so a half-clear original under an opaque
    // fill gets more opaque: (128 * 127 + 255 * 128) / 255 = 191.75, which rounds to 192.
    const struct {
        Color original, fill, expected;
    } rows[] = {
        {{10, 20, 30, 255}, {177, 53, 70, 255}, {177, 53, 70, 255}},
        {{10, 20, 30, 0}, {177, 53, 70, 255}, {10, 20, 30, 0}},
        {{0, 0, 0, 128}, {255, 255, 255, 255}, {128, 128, 128, 192}},
        {{100, 200, 50, 128}, {0, 0, 0, 255}, {50, 100, 25, 192}},
        {{255, 0, 255, 1}, {0, 255, 0, 255}, {254, 1, 254, 2}},
        {{40, 40, 40, 77}, {128, 128, 128, 255}, {67, 67, 67, 131}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(color_at(fill_silhouette(test::flat_picture(1, 1, rows[i].original), rows[i].fill), 0, 0),
                  rows[i].expected)
            << i;
    }
}

TEST(FillSilhouette, SameColourTwiceIsLikeOnce) {
    const Picture original = test::detailed_picture(40, 30, 8);
    const Color color = *palette_color('4');
    const Picture once = fill_silhouette(original, color);
    EXPECT_EQ(once.width, 40);
    EXPECT_EQ(once.height, 30);
    // Both fills start from `original`, so equality here means that the result depends on nothing
    // but the picture and the colour.
    EXPECT_EQ(fill_silhouette(original, color), once);
    EXPECT_NE(once, original);
}

TEST(AdjustBrightness, DarkerAndBrighterForEveryValue) {
    PictureWriter written(256, 1);
    for (int v = 0; v < 256; ++v) {
        std::uint8_t* p = written.pixel(v, 0);
        // The xor maps 0..255 one to one, so the ramp also holds every alpha, and a step must
        // leave each as it is.
        p[0] = std::uint8_t(v), p[1] = std::uint8_t(255 - v), p[2] = std::uint8_t(v), p[3] = std::uint8_t(v ^ 0x5a);
    }
    const Picture ramp = std::move(written);
    const Picture darker = adjust_brightness(ramp, 0.9);
    const Picture brighter = adjust_brightness(ramp, 1.1);
    for (int v = 0; v < 256; ++v) {
        const int w = 255 - v;
        // A step rounds down, unlike a fill: 255 gives 2295 / 10 = 229.
        EXPECT_EQ(color_at(darker, v, 0), (Color{std::uint8_t(9 * v / 10), std::uint8_t(9 * w / 10),
                                                 std::uint8_t(9 * v / 10), std::uint8_t(v ^ 0x5a)}))
            << v;
        // Brightening is capped at 255, which is first reached from 232 (2552 / 10 = 255).
        EXPECT_EQ(color_at(brighter, v, 0),
                  (Color{std::uint8_t(std::min(255, 11 * v / 10)), std::uint8_t(std::min(255, 11 * w / 10)),
                         std::uint8_t(std::min(255, 11 * v / 10)), std::uint8_t(v ^ 0x5a)}))
            << v;
    }
}

TEST(AdjustBrightness, StepsCompound) {
    Picture picture = flat_picture(3, 2, {255, 200, 9, 100});
    picture = adjust_brightness(picture, 0.9);
    EXPECT_EQ(color_at(picture, 2, 1), (Color{229, 180, 8, 100}));
    // A brighter step does not undo a darker one, as each rounds down: 255 goes to 229 and then
    // 251, while 9 goes to 8 and stays there (88 / 10).
    EXPECT_EQ(color_at(adjust_brightness(picture, 1.1), 0, 0), (Color{251, 198, 8, 100}));
    // The count starts at 2 because the first darker step was taken above. Rounding down takes at
    // least 1 from any value above 0, so 255 reaches 9 after 28 steps, 1 after 36 and 0 after 37.
    for (int press = 2; press <= 36; ++press) {
        picture = adjust_brightness(picture, 0.9);
    }
    EXPECT_GT(color_at(picture, 0, 0).r, 0);
    picture = adjust_brightness(picture, 0.9);
    EXPECT_EQ(color_at(picture, 0, 0), (Color{0, 0, 0, 100}));
}

TEST(AdjustBrightness, WhiteFillDarkened) {
    Picture original = test::detailed_picture(100, 20, 2);
    const Picture filled = adjust_brightness(fill_silhouette(original, *palette_color('w')), 0.9);
    int opaque = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Only at alpha 255 does the fill fully replace the pixel; elsewhere the original
            // colour still shows in the blend.
            if (color_at(original, x, y).a == 255) {
                ++opaque;
                EXPECT_EQ(color_at(filled, x, y), (Color{229, 229, 229, 255}));
            }
        }
    }
    // Without an opaque pixel the loop would have checked nothing.
    EXPECT_GT(opaque, 0);
}

// Every value in every channel, beside alphas of every value, and a tail
// that no vector fills.
Picture every_value() {
    PictureWriter written(257, 3);
    for (int y = 0; y < 3; ++y) {
        for (int v = 0; v < 257; ++v) {
            std::uint8_t* p = written.pixel(v, y);
            // Column 256 wraps round to value 0. The factors 7 and 13 are odd, so blue and alpha
            // also run through all 256 values in a row, and `y * 85` pairs the same red with
            // another alpha in each row.
            p[0] = std::uint8_t(v), p[1] = std::uint8_t(255 - v), p[2] = std::uint8_t(v * 7 + y);
            p[3] = std::uint8_t(v * 13 + y * 85);
        }
    }
    return written;
}

// Brightness steps ("b" for 0.9, "v" for 1.1) and fills (palette keys),
// applied press by press as pictures of their own and kept as one Look, as a
// part keeps them: a fill replaces the look, and each step goes after the
// steps before it. Both give the same pixels, bit for bit.
TEST(Looks, OneLookIsThePressesOneByOne) {
    const std::string sequences[] = {
        "b",
        "v",
        "bv",
        "vb",
        "bbvbvvvb",
        std::string(60, 'b'),
        std::string(25, 'v'),
        "vvvvvvvbbbbbbb",
        "1",
        "1b",
        "wbv",
        "qvvv",
        "b1vv",
        "bbw",
        "vv3bbe",
        "7" + std::string(30, 'v'),
    };
    for (const Picture& original : {every_value(), test::detailed_picture(301, 45, 5)}) {
        for (const std::string& keys : sequences) {
            Picture pressed = original;
            Look look;
            for (const char key : keys) {
                if (key == 'b' || key == 'v') {
                    pressed = adjust_brightness(pressed, key == 'b' ? 0.9 : 1.1);
                    look.map.then_brighten(key == 'b' ? 9 : 11);
                } else {
                    // A fill starts again from `original`, not from `pressed`, and drops the steps
                    // so far, so "b1vv" ends like "1vv".
                    pressed = fill_silhouette(original, *palette_color(key));
                    look = Look{palette_color(key), ChannelMap()};
                }
            }
            EXPECT_EQ(written_out({original, look}), pressed) << keys;
        }
    }
}

TEST(ChannelMap, IdentityUntilAStepChangesAValue) {
    ChannelMap map;
    EXPECT_TRUE(map.identity());
    // Ten tenths maps every value to itself, so `identity()` goes by the values and not by whether
    // a step was added.
    map.then_brighten(10);
    EXPECT_TRUE(map.identity());
    map.then_brighten(9);
    EXPECT_FALSE(map.identity());
    EXPECT_EQ(map.table()[255], 229);
    // 0.95 is not a whole number of tenths, and the exception may come from either of the two
    // calls.
    EXPECT_THROW(map.then_brighten(brightness_tenths(0.95)), std::invalid_argument);
}

}  // namespace
}  // namespace cobble
