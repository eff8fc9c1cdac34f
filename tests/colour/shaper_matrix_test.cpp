#include "colour/shaper_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour/rgb_space.h"

namespace cobble {
namespace {

// Pixels whose every channel takes each of the 256 values, alpha too.
std::vector<std::uint8_t> every_value() {
    std::vector<std::uint8_t> rgba;
    for (int v = 0; v < 256; ++v) {
        rgba.insert(rgba.end(), {std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 7), std::uint8_t(v * 3)});
    }
    return rgba;
}

// The same as big-endian 16-bit samples, v * 257 for v.
std::vector<std::uint8_t> widened(const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> samples;
    for (const std::uint8_t v : rgba) samples.insert(samples.end(), {v, v});
    return samples;
}

std::vector<std::uint8_t> converted(const ShaperMatrix& shaper, int bits, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> out(rgba.size());
    if (bits == 8) {
        shaper.convert_rgba8(rgba.data(), out.data(), rgba.size() / 4);
    } else {
        shaper.convert_rgb16(widened(rgba).data(), 4, out.data(), rgba.size() / 4);
    }
    return out;
}

Matrix3 scaled_identity(double k) { return {k, 0, 0, 0, k, 0, 0, 0, k}; }

// sRGB to sRGB gives back every value as it came, 8-bit and 16-bit, near
// black as near white, whatever light outside 0 .. 1 the curves hand the
// matrix: the range before the matrix is not clipped.
TEST(ShaperMatrix, SrgbComesBackAsItWent) {
    const struct {
        const char* name;
        double k;  // the curves' light is k times sRGB's, the matrix's 1 / k
        Matrix3 matrix;
    } cases[] = {
        {"identity", 1, scaled_identity(1)},
        {"sRGB's primaries", 1, to_linear_srgb(rgb_to_xyz_d50(srgb_primaries))},
        {"light to 4", 4, scaled_identity(0.25)},
        {"negative light", -1, scaled_identity(-1)},
        {"negative light to -0.5", -0.5, scaled_identity(-2)},
    };
    const std::vector<std::uint8_t> in = every_value();
    for (const auto& c : cases) {
        const ShaperMatrix::Curve curve = [k = c.k](double v) { return k * srgb_decode(v); };
        for (const int bits : {8, 16}) {
            EXPECT_EQ(converted(ShaperMatrix({curve, curve, curve}, c.matrix, bits), bits, in), in)
                << c.name << ", " << bits << "-bit";
        }
    }
}

// Light far past the white stays white, far below black black, and summed
// products that large do not overflow; light that is not a number is black.
TEST(ShaperMatrix, LightOutOfAllRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double light;  // every sample's but 0's
        int shown;
    } cases[] = {
        {"1e9", 1e9, 255},
        {"-1e9", -1e9, 0},
        {"infinite", inf, 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Each output sums all three inputs.
    const Matrix3 sums{1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::vector<std::uint8_t> in = every_value();
    for (const auto& c : cases) {
        const ShaperMatrix::Curve curve = [light = c.light](double v) { return v == 0 ? 0 : light; };
        for (const int bits : {8, 16}) {
            const std::vector<std::uint8_t> out = converted(ShaperMatrix({curve, curve, curve}, sums, bits), bits, in);
            // Pixel 0 is (0, 255, 0), then all three are lit.
            for (std::size_t i = 4; i < out.size(); i += 4) {
                ASSERT_EQ(out[i], c.shown) << c.name << ", " << bits << "-bit, pixel " << i / 4;
                ASSERT_EQ(out[i + 1], c.shown) << c.name << ", " << bits << "-bit, pixel " << i / 4;
                ASSERT_EQ(out[i + 2], c.shown) << c.name << ", " << bits << "-bit, pixel " << i / 4;
            }
        }
    }
}

// A transform converts the samples it was built for, and says what else it
// was given.
TEST(ShaperMatrix, RefusesWhatItWasNotBuiltFor) {
    const ShaperMatrix::Curve curve = [](double v) { return v; };
    const ShaperMatrix eight({curve, curve, curve}, scaled_identity(1), 8);
    const ShaperMatrix sixteen({curve, curve, curve}, scaled_identity(1), 16);
    std::uint8_t pixels[16] = {};
    const struct {
        const char* name;
        std::function<void()> call;
        const char* reason;
    } cases[] = {
        {"12-bit",
         [&] {
             ShaperMatrix({curve, curve, curve}, scaled_identity(1), 12);
         },
         "12-bit samples"},
        {"16-bit pixels", [&] { eight.convert_rgb16(pixels, 4, pixels, 1); }, "built for 8-bit"},
        {"8-bit pixels", [&] { sixteen.convert_rgba8(pixels, pixels, 1); }, "built for 16-bit"},
        {"two channels", [&] { sixteen.convert_rgb16(pixels, 2, pixels, 1); }, "of 2 channels"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << " was not refused";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace cobble
