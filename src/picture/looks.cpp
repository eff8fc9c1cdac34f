#include "picture/looks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace cobble {

namespace {

constexpr std::array<std::pair<char, Color>, 13> palette{{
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

std::uint8_t blended(unsigned original, unsigned flat, unsigned m) {
    return std::uint8_t((original * (255 - m) + flat * m + 127) / 255);
}

// A product that is a whole number in exact arithmetic (200 * 0.9 = 180) may
// come out just below it in binary floating point; it must not lose a step.
std::uint8_t scaled(unsigned v, double factor) {
    const double product = v * factor;
    const double nearest = std::round(product);
    const double whole = std::abs(product - nearest) < 1e-9 ? nearest : std::floor(product);
    return std::uint8_t(std::clamp(whole, 0.0, 255.0));
}

}  // namespace

std::optional<Color> palette_color(char character) {
    const auto it = std::find_if(palette.begin(), palette.end(),
                                 [character](const auto& entry) { return entry.first == character; });
    if (it == palette.end()) {
        return std::nullopt;
    }
    return it->second;
}

Picture fill_silhouette(const Picture& original, Color color) {
    Picture out = original;
    const std::uint8_t flat[4] = {color.r, color.g, color.b, color.a};
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        const unsigned m = original.rgba[i + 3];
        for (std::size_t c = 0; c < 4; ++c) {
            out.rgba[i + c] = blended(original.rgba[i + c], flat[c], m);
        }
    }
    return out;
}

Picture adjust_brightness(const Picture& image, double factor) {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < table.size(); ++v) {
        table[v] = scaled(v, factor);
    }
    Picture out = image;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            out.rgba[i + c] = table[out.rgba[i + c]];
        }
    }
    return out;
}

}  // namespace cobble
