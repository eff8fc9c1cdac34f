#include "colour/colour_cube.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "colour/colour_cube_rows.h"

namespace cobble {

namespace {

constexpr std::size_t kPoints = std::size_t(kCubeSide) * kCubeSide * kCubeSide;
constexpr std::uint32_t kClippedOne = 1u << kClippedBits;
// A threshold no clipped output reaches.
constexpr std::uint32_t kNever = (1u << 23) - 1;
// The most bins of a curve from a power of 2 to the next: a finer curve than
// this steps more than once within a bin, and the bin's values after its
// first step lag.
constexpr int kMostOctaveBits = 9;

double unchanged(double v) { return v; }

// The input where `spacing`, increasing, is k / 32, by bisection.
double point_of(const ColourCube::Curve& spacing, int k) {
    if (k == 0 || k == kCubeSide - 1) return k == 0 ? 0 : 1;
    const double want = double(k) / (kCubeSide - 1);
    double low = 0, high = 1;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (spacing(middle) < want ? low : high) = middle;
    }
    return (low + high) / 2;
}

// An output as the table keeps it (colour_cube_rows.h).
std::uint32_t table_output(double v) {
    return std::uint32_t(std::lround(std::clamp(v + 1, 0.0, double((1u << 21) - 1) / (1u << 19)) * (1u << 19)));
}

// For each 8-bit value k + 1 that the curve reaches, the least clipped
// output (0 .. 2^22) that encodes to it or more.
std::vector<std::uint32_t> steps_of(const ColourCube::Curve& encode) {
    const auto value = [&](std::uint32_t x) {
        return std::lround(std::clamp(encode(double(x) / kClippedOne), 0.0, 1.0) * 255);
    };
    std::vector<std::uint32_t> steps;
    for (long k = 0; k < value(kClippedOne); ++k) {
        std::uint32_t low = 0, high = kClippedOne;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            if (value(middle) > k) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        steps.push_back(low);
    }
    return steps;
}

// The bins of one curve (CubeTable::encode) from its steps, into `bins`;
// false when two steps share a bin.
bool fill_bins(const std::vector<std::uint32_t>& steps, int octave_bits, std::uint32_t* bins) {
    const std::size_t count = cube_encode_bins(octave_bits);
    std::fill(bins, bins + count, kNever << 8);
    bool apart = true;
    std::uint32_t below = 0;
    std::size_t filled = 0;
    for (const std::uint32_t step : steps) {
        // Steps at 0 every output takes.
        if (step == 0) {
            ++below;
            continue;
        }
        const std::size_t bin = cube_encode_bin(step, octave_bits);
        for (; filled <= bin; ++filled) bins[filled] = kNever << 8 | below;
        if ((bins[bin] >> 8) == kNever) {
            bins[bin] = step << 8 | below;
        } else {
            apart = false;
        }
        ++below;
    }
    for (; filled < count; ++filled) bins[filled] = kNever << 8 | below;
    return apart;
}

// Every channel's bins, as few as keep each curve's steps apart.
void fill_encode(CubeTable& table, const std::array<ColourCube::Curve, 3>& encode) {
    const std::array<std::vector<std::uint32_t>, 3> steps{steps_of(encode[0]), steps_of(encode[1]),
                                                          steps_of(encode[2])};
    for (int octave_bits = 7;; ++octave_bits) {
        const std::size_t count = cube_encode_bins(octave_bits);
        table.encode.resize(3 * count);
        bool apart = true;
        for (std::size_t c = 0; c < 3; ++c) apart &= fill_bins(steps[c], octave_bits, &table.encode[c * count]);
        if (apart || octave_bits == kMostOctaveBits) return;
    }
}

}  // namespace

ColourCube::ColourCube(const Sampler& sample)
    : ColourCube(sample, {unchanged, unchanged, unchanged}, [](double v) { return std::sqrt(v); }) {}

ColourCube::ColourCube(const Sampler& sample, const std::array<Curve, 3>& encode, const Curve& spacing) {
    std::array<double, kCubeSide> axis;
    for (int k = 0; k < kCubeSide; ++k) axis[k] = spacing ? point_of(spacing, k) : double(k) / (kCubeSide - 1);
    std::vector<double> in(3 * kPoints), out(3 * kPoints);
    std::size_t i = 0;
    for (int r = 0; r < kCubeSide; ++r) {
        for (int g = 0; g < kCubeSide; ++g) {
            for (int b = 0; b < kCubeSide; ++b, i += 3) {
                in[i] = axis[r];
                in[i + 1] = axis[g];
                in[i + 2] = axis[b];
            }
        }
    }
    sample(in, out);
    table_.points.resize(3 * kPoints + 1);
    std::transform(out.begin(), out.end(), table_.points.begin(), table_output);
    if (spacing) {
        constexpr double end = (kCubeSide - 1) << kFractionBits;
        table_.places.resize(65536);
        for (std::size_t v = 0; v < 65536; ++v) {
            table_.places[v] = std::uint32_t(std::lround(std::clamp(spacing(double(v) / 65535) * end, 0.0, end)));
        }
    }
    place_cube_bytes(table_);
    fill_encode(table_, encode);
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
