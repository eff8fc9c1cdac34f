#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cobble {

// An RGBA picture: `width` x `height` pixels of four 8-bit channels R, G, B, A
// in row-major order, straight (not premultiplied) alpha. A plain value type.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgba(std::size_t(w) * std::size_t(h) * 4) {}

    std::uint8_t* pixel(int x, int y) { return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }

    friend bool operator==(const Picture&, const Picture&) = default;
};

// A whole-pixel rectangle: columns left .. left + width - 1, rows top .. top + height - 1.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Four 8-bit values (r, g, b, a).
struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace cobble
