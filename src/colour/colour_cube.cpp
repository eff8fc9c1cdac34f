#include "colour/colour_cube.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "colour/colour_cube_rows.h"

namespace cobble {

namespace {

constexpr std::size_t kPoints = std::size_t(kCubeSide) * kCubeSide * kCubeSide;

double grid_point(int k) {
    const double step = double(k) / (kCubeSide - 1);
    return step * step;
}

// An output as the table keeps it (colour_cube_rows.h).
std::uint32_t table_output(double v) {
    return std::uint32_t(std::lround(std::clamp(v + 0.5, 0.0, 65535 / 32768.0) * 32768));
}

}  // namespace

ColourCube::ColourCube(const Sampler& sample) {
    std::vector<double> in(3 * kPoints), out(3 * kPoints);
    std::size_t i = 0;
    for (int r = 0; r < kCubeSide; ++r) {
        for (int g = 0; g < kCubeSide; ++g) {
            for (int b = 0; b < kCubeSide; ++b, i += 3) {
                in[i] = grid_point(r);
                in[i + 1] = grid_point(g);
                in[i + 2] = grid_point(b);
            }
        }
    }
    sample(in, out);
    table_.points.resize(kPoints);
    for (std::size_t p = 0; p < kPoints; ++p) {
        table_.points[p] = std::uint64_t{table_output(out[3 * p])} | std::uint64_t{table_output(out[3 * p + 1])} << 16 |
                           std::uint64_t{table_output(out[3 * p + 2])} << 32;
    }
    place_cube_bytes(table_);
}

void ColourCube::convert_rgba8(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
    cube_rgba8_rows(table_, in, out, pixels);
}

void ColourCube::convert_argb(const std::uint32_t* in, std::uint32_t* out, std::size_t count) const {
    cube_argb_words(table_, in, out, count);
}

void ColourCube::convert_rgb16(const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                               std::size_t pixels) const {
    if (channels != 3 && channels != 4) {
        throw std::invalid_argument("colour cube: 16-bit pixels of " + std::to_string(channels) +
                                    " channels, not 3 or 4");
    }
    cube_rgb16_rows(table_, in, channels, out, pixels);
}

}  // namespace cobble
