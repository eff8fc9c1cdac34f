#pragma once

#include <array>
#include <optional>

#include "pixels/picture.h"

namespace cobble {

// A flat fill of the palette and the character of the key that makes it.
struct PaletteFill {
    char key;
    Color color;
};

// The palette of flat fills, keyed by the character a key press produces:
// "1" to "9", "0", "q", "w" and "e". Every colour is fully opaque.
inline constexpr std::array<PaletteFill, 13> palette{{
    {'1', {177, 53, 70, 255}},
    {'2', {248, 180, 0, 255}},
    {'3', {145, 141, 64, 255}},
    {'4', {106, 76, 156, 255}},
    {'5', {22, 94, 131, 255}},
    {'6', {255, 228, 225, 255}},
    {'7', {255, 105, 180, 255}},
    {'8', {142, 169, 154, 255}},
    {'9', {255, 244, 79, 255}},
    {'0', {176, 224, 230, 255}},
    {'q', {0, 0, 0, 255}},
    {'w', {255, 255, 255, 255}},
    {'e', {128, 128, 128, 255}},
}};

// The fill of the key that produces `character`, if it is one of the palette's.
constexpr std::optional<Color> palette_color(char character) {
    for (const PaletteFill& fill : palette) {
        if (fill.key == character) return fill.color;
    }
    return std::nullopt;
}

}  // namespace cobble
