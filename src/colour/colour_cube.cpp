#include "colour/colour_cube.h"

#include <stdexcept>
#include <string>

#include "colour/colour_cube_rows.h"

namespace cobble {

namespace {

constexpr std::size_t kPoints = std::size_t(kCubeSide) * kCubeSide * kCubeSide;

std::uint16_t grid_sample(int k) {
    const int cells = kCubeSide - 1;
    return std::uint16_t((std::int64_t(k) * k * 65535 + cells * cells / 2) / (cells * cells));
}

}  // namespace

ColourCube::ColourCube(const Sampler& sample) : table_(2 * kPoints) {
    std::vector<std::uint16_t> in(3 * kPoints), out(3 * kPoints);
    std::size_t i = 0;
    for (int r = 0; r < kCubeSide; ++r) {
        for (int g = 0; g < kCubeSide; ++g) {
            for (int b = 0; b < kCubeSide; ++b, i += 3) {
                in[i] = grid_sample(r);
                in[i + 1] = grid_sample(g);
                in[i + 2] = grid_sample(b);
            }
        }
    }
    sample(in, out);
    for (std::size_t p = 0; p < kPoints; ++p) {
        table_[2 * p] = std::uint32_t(out[3 * p]) | std::uint32_t(out[3 * p + 1]) << 16;
        table_[2 * p + 1] = out[3 * p + 2];
    }
}

void ColourCube::convert_rgba8(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
    cube_rgba8_rows(table_.data(), in, out, pixels);
}

void ColourCube::convert_argb(const std::uint32_t* in, std::uint32_t* out, std::size_t count) const {
    cube_argb_words(table_.data(), in, out, count);
}

void ColourCube::convert_rgb16(const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                               std::size_t pixels) const {
    if (channels != 3 && channels != 4) {
        throw std::invalid_argument("colour cube: 16-bit pixels of " + std::to_string(channels) +
                                    " channels, not 3 or 4");
    }
    cube_rgb16_rows(table_.data(), in, channels, out, pixels);
}

}  // namespace cobble
