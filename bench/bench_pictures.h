#pragma once

#include <algorithm>
#include <cstdint>

#include "pixels/picture.h"

namespace cobble {

// A picture whose pixel (x, y) `draw(x, y, noise, p)` writes to p, given a
// fresh 32-bit number of an xorshift generator seeded with `seed`.
template <class Draw>
Picture drawn_picture(int width, int height, std::uint32_t seed, const Draw& draw) {
    PictureWriter out(width, height);
    std::uint32_t state = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            draw(x, y, state, out.pixel(x, y));
        }
    }
    return out;
}

// Photograph-like content is what the filter sees in use: noise over smooth
// gradients, fine stripes, and alpha that fades out towards the corners.
inline Picture generated_picture(int width, int height) {
    return drawn_picture(width, height, 0x9e3779b9u ^ std::uint32_t(width * 31 + height),
                         [&](int x, int y, std::uint32_t noise, std::uint8_t* p) {
                             p[0] = std::uint8_t(x * 255 / width + (noise & 15));
                             p[1] = std::uint8_t((x / 3 + y / 3) % 2 == 0 ? 220 : 30);
                             p[2] = std::uint8_t(y * 255 / height ^ (noise >> 24 & 31));
                             const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
                             p[3] = std::uint8_t(std::min(255, edge * 4));
                         });
}

// A phone photograph as a part holds it: opaque RGB, smooth shading, the hard
// edges of objects and the noise of the sensor in every channel.
inline Picture photo_picture(int width, int height) {
    return drawn_picture(width, height, 0x2545f491u ^ std::uint32_t(width * 17 + height),
                         [&](int x, int y, std::uint32_t noise, std::uint8_t* p) {
                             // A sky shading down, and a disc and a band with sharp borders.
                             const std::int64_t dx = x - width / 3;
                             const std::int64_t dy = y - height / 2;
                             const bool disc = dx * dx + dy * dy < std::int64_t{height} * height / 16;
                             const bool band = (x + y / 2) % (width / 5 + 1) < width / 20;
                             int r = 90 + y * 120 / height;
                             int g = 140 + x * 60 / width;
                             int b = 200 - y * 80 / height;
                             if (disc) {
                                 r = 230, g = 180, b = 40;
                             } else if (band) {
                                 r = 40, g = 60, b = 50;
                             }
                             p[0] = std::uint8_t(std::clamp(r + int(noise & 15) - 8, 0, 255));
                             p[1] = std::uint8_t(std::clamp(g + int(noise >> 8 & 15) - 8, 0, 255));
                             p[2] = std::uint8_t(std::clamp(b + int(noise >> 16 & 15) - 8, 0, 255));
                             p[3] = 255;
                         });
}

}  // namespace cobble
