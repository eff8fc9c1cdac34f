#pragma once

#include <algorithm>
#include <cstdint>

#include "picture/picture.h"

namespace cobble {

// Photograph-like content is what the filter sees in use: noise over smooth
// gradients, fine stripes, and alpha that fades out towards the corners.
inline Picture generated_picture(int width, int height) {
    PictureWriter out(width, height);
    std::uint32_t state = 0x9e3779b9u ^ std::uint32_t(width * 31 + height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            std::uint8_t* p = out.pixel(x, y);
            p[0] = std::uint8_t(x * 255 / width + (state & 15));
            p[1] = std::uint8_t((x / 3 + y / 3) % 2 == 0 ? 220 : 30);
            p[2] = std::uint8_t(y * 255 / height ^ (state >> 24 & 31));
            const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            p[3] = std::uint8_t(std::min(255, edge * 4));
        }
    }
    return out;
}

}  // namespace cobble
