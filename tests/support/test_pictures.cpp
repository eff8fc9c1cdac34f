/*
 * Builds pictures for tests and reads single pixels back, as four bytes in R, G, B, A order. Each
 * builder fills a PictureWriter row by row from its arguments alone, so equal arguments give equal
 * bytes on every run.
 */
#include "test_pictures.h"

#include <algorithm>

namespace cobble::test {

Picture flat_picture(int width, int height, Color color) {
    PictureWriter out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = out.pixel(x, y);
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            p[3] = color.a;
        }
    }
    return out;
}

Picture detailed_picture(int width, int height, std::uint32_t seed) {
    PictureWriter out(width, height);
    // The added 1 starts seed 0 at state 1; from state 0 the shifts and xors below would give only
    // zeros.
    std::uint32_t state = seed * 2654435761u + 1;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = out.pixel(x, y);
            const std::uint32_t noise = next();
            const bool stripe = ((x / 2) + (y / 3)) % 2 == 0;
            p[0] = stripe ? 250 : 10;
            p[1] = std::uint8_t(noise);
            p[2] = std::uint8_t((x * 7 + y * 3) % 256);
            const int band = (x + 2 * y) % 96;
            // At band 71 the ramp gives 252 plus 0 to 15 of noise, so the minimum keeps it from
            // wrapping past 255.
            p[3] = band < 8 ? 0 : band < 72 ? std::uint8_t(std::min(255, (band - 8) * 4 + int(noise >> 28))) : 255;
        }
    }
    return out;
}

Picture labelled_picture(int width, int height) {
    PictureWriter out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = out.pixel(x, y);
            // The bytes wrap, so x = 256 reads as 0 again.
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x + y);
            p[3] = 255;
        }
    }
    return out;
}

Color color_at(const Picture& picture, int x, int y) {
    const std::uint8_t* p = picture.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace cobble::test
