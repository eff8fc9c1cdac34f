/*
 * Pins the palette to an exact colour for each of its characters, and checks that other characters
 * give no colour.
 */
#include "picture/palette.h"

#include <gtest/gtest.h>

#include <iterator>

namespace cobble {
namespace {

TEST(PaletteColor, HoldsTheThirteenFills) {
    const struct {
        char character;
        Color color;
    } rows[] = {
        {'1', {177, 53, 70, 255}},   {'2', {248, 180, 0, 255}},   {'3', {145, 141, 64, 255}},
        {'4', {106, 76, 156, 255}},  {'5', {22, 94, 131, 255}},   {'6', {255, 228, 225, 255}},
        {'7', {255, 105, 180, 255}}, {'8', {142, 169, 154, 255}}, {'9', {255, 244, 79, 255}},
        {'0', {176, 224, 230, 255}}, {'q', {0, 0, 0, 255}},       {'w', {255, 255, 255, 255}},
        {'e', {128, 128, 128, 255}},
    };
    // The loop below looks up only the rows listed here, so an entry added to the palette alone
    // would show up just in this count.
    ASSERT_EQ(palette.size(), std::size(rows));
    for (const auto& row : rows) {
        EXPECT_EQ(palette_color(row.character), row.color) << row.character;
    }
    // 'Q' beside the row for 'q' shows that case matters.
    for (const char other : {'a', 'Q', 'b', 'v', 'r', ' ', '\0'}) {
        EXPECT_FALSE(palette_color(other).has_value()) << int(other);
    }
}

}  // namespace
}  // namespace cobble
