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

// A phone photograph as a part holds it: opaque RGB, smooth shading, the hard
// edges of objects and the noise of the sensor in every channel.
inline Picture photo_picture(int width, int height) {
    PictureWriter out(width, height);
    std::uint32_t state = 0x2545f491u ^ std::uint32_t(width * 17 + height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // A sky shading down, and a disc and a band with sharp borders.
            const int dx = x - width / 3;
            const int dy = y - height / 2;
            const bool disc = std::int64_t{dx} * dx + std::int64_t{dy} * dy < std::int64_t{height} * height / 16;
            const bool band = (x + y / 2) % (width / 5 + 1) < width / 20;
            int r = 90 + y * 120 / height;
            int g = 140 + x * 60 / width;
            int b = 200 - y * 80 / height;
            if (disc) {
                r = 230, g = 180, b = 40;
            } else if (band) {
                r = 40, g = 60, b = 50;
            }
            std::uint8_t* p = out.pixel(x, y);
            p[0] = std::uint8_t(std::clamp(r + int(state & 15) - 8, 0, 255));
            p[1] = std::uint8_t(std::clamp(g + int(state >> 8 & 15) - 8, 0, 255));
            p[2] = std::uint8_t(std::clamp(b + int(state >> 16 & 15) - 8, 0, 255));
            p[3] = 255;
        }
    }
    return out;
}

}  // namespace cobble
