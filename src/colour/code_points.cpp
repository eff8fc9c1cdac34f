/*
 * Maps colour code numbers to primaries and decoding curves, and joins such a pair into one
 * transform to linear sRGB. The two lookups are independent and give nullopt for codes they lack,
 * so a caller must check both before building. The transform first undoes the sample range, then
 * applies the curve to each channel, then the matrix.
 */
#include "colour/code_points.h"

#include <algorithm>
#include <cmath>

namespace cobble {

namespace {

constexpr Chromaticity d65{0.3127, 0.3290};
constexpr Chromaticity p3_red{0.680, 0.320}, p3_green{0.265, 0.690}, p3_blue{0.150, 0.060};

double bt709(double v) { return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45); }

// Light above the reference white, compressed towards twice it.
double roll_off(double x) { return x <= 1 ? x : 1 + (x - 1) / x; }

// SMPTE ST 2084: the signal to cd/m2.
double pq_luminance(double v) {
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                     c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(v, 1 / m2);
    // Near black p falls below c1; without the max, pow would get a negative base and give NaN.
    return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// BT.2100 HLG: the signal to scene light 0 .. 1.
double hlg_scene(double v) {
    constexpr double a = 0.17883277, b = 1 - 4 * a;
    // This c makes the two branches meet: at v = 0.5 the exponential is 4a, so both give 1/12.
    const double c = 0.5 - a * std::log(4 * a);
    return v <= 0.5 ? v * v / 3 : (std::exp((v - c) / a) + b) / 12;
}

double hlg_display(double v) { return std::pow(hlg_scene(v), 1.2); }

}  // namespace

std::optional<Primaries> code_point_primaries(int code) {
    switch (code) {
        case 1: return srgb_primaries;
        case 9: return Primaries{{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, d65};
        case 11: return Primaries{p3_red, p3_green, p3_blue, {0.314, 0.351}};
        case 12: return Primaries{p3_red, p3_green, p3_blue, d65};
        default: return std::nullopt;
    }
}

std::optional<ShaperMatrix::Curve> code_point_transfer(int code) {
    switch (code) {
        case 1:
        case 6:
        case 14:
        case 15: return bt709;
        case 13: return srgb_decode;
        case 4: return [](double v) { return std::pow(v, 2.2); };
        case 5: return [](double v) { return std::pow(v, 2.8); };
        case 8: return [](double v) { return v; };
        case 16: return [](double v) { return roll_off(pq_luminance(v) / 203); };
        // Dividing by the 75 % signal's light, about 0.203, makes it 1; full signal is about 4.9
        // and rolls off to about 1.8.
        case 18: return [](double v) { return roll_off(hlg_display(v) / hlg_display(0.75)); };
        default: return std::nullopt;
    }
}

ShaperMatrix space_transform(const Primaries& primaries, const ShaperMatrix::Curve& transfer, bool full_range,
                             int sample_bits) {
    const double top = double((1 << sample_bits) - 1);
    // For 16 bits black is 4096 and range 56064, so sample 60160 decodes as 1. Fewer than 8 bits
    // would shift by a negative count.
    const double black = 16 << (sample_bits - 8), range = 219 << (sample_bits - 8);
    // Captures by value, so the curve holds its own copy of `transfer`.
    const ShaperMatrix::Curve curve = [=](double v) {
        return transfer(full_range ? v : std::clamp((v * top - black) / range, 0.0, 1.0));
    };
    return ShaperMatrix({curve, curve, curve}, to_linear_srgb(rgb_to_xyz_d50(primaries)), sample_bits);
}

}  // namespace cobble
