#pragma once

#include <algorithm>
#include <cmath>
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

// A phone photograph's kind of content, opaque RGB: smooth areas (a sky's
// gradient, soft shading), hard edges (the sides of buildings, a disc), and
// the sensor's noise over all of it.
inline Picture photo_picture(int width, int height) {
    PictureWriter out(width, height);
    std::uint32_t state = 0x2545f491u ^ std::uint32_t(width * 17 + height);
    for (int y = 0; y < height; ++y) {
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int noise = int(state & 15) - 8;
            const bool building = (int(u * 9) % 2 == 0) && v > 0.35 + 0.2 * std::fabs(std::sin(u * 11));
            const bool disc = (u - 0.7) * (u - 0.7) + (v - 0.25) * (v - 0.25) < 0.01;
            double r = 90 + 120 * v, g = 140 + 60 * v, b = 230 - 40 * v;
            if (building) r = 120 + 40 * std::sin(v * 30), g = 100 + 30 * u, b = 80;
            if (disc) r = 250, g = 220, b = 120;
            std::uint8_t* p = out.pixel(x, y);
            p[0] = std::uint8_t(std::clamp(int(r) + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(int(g) + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(b) + noise, 0, 255));
            p[3] = 255;
        }
    }
    return out;
}

}  // namespace cobble
