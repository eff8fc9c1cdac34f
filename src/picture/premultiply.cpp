/*
 * Packs straight RGBA bytes into words with alpha in the top byte, then red, green and blue, each
 * scaled by alpha.
 */
#include "picture/premultiply.h"

namespace cobble {

namespace {

std::uint32_t premultiplied(std::uint32_t c, std::uint32_t a) {
    // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100, and alpha 255 leaves
    // a channel unchanged.
    return (c * a + 127) / 255;
}

}  // namespace

void premultiply_argb32(const Picture& picture, std::uint32_t* out, std::ptrdiff_t stride) {
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* in = picture.pixel(0, y);
        std::uint32_t* row = out + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < picture.width; ++x, in += 4) {
            const std::uint32_t a = in[3];
            row[x] = (a << 24) | (premultiplied(in[0], a) << 16) | (premultiplied(in[1], a) << 8) |
                     premultiplied(in[2], a);
        }
    }
}

}  // namespace cobble
