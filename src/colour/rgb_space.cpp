/*
 * Builds the matrices that carry linear RGB between spaces by way of XYZ relative to D50, and
 * holds sRGB's curve in both directions. A space's primaries become a matrix in rgb_to_xyz_d50,
 * and to_linear_srgb joins such a matrix to the inverse of sRGB's own, so both sides meet at one
 * white. No state is kept, and degenerate input ends in std::invalid_argument from inverse or xyz.
 */
#include "colour/rgb_space.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace cobble {

Matrix3 operator*(const Matrix3& a, const Matrix3& b) {
    Matrix3 out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) out[3 * i + j] += a[3 * i + k] * b[3 * k + j];
        }
    }
    return out;
}

std::array<double, 3> apply(const Matrix3& m, const std::array<double, 3>& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

void apply_to_triples(const Matrix3& m, std::span<double> values) {
    for (std::size_t i = 0; i + 3 <= values.size(); i += 3) {
        // The triple is computed in full before any of it is overwritten, since each output needs
        // all three inputs.
        const std::array<double, 3> out = apply(m, {values[i], values[i + 1], values[i + 2]});
        values[i] = out[0];
        values[i + 1] = out[1];
        values[i + 2] = out[2];
    }
}

Matrix3 inverse(const Matrix3& m) {
    // These are already transposed (the adjugate), so dividing by the determinant is all that is
    // left.
    const Matrix3 cofactors{m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                            m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                            m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    const double det = m[0] * cofactors[0] + m[1] * cofactors[3] + m[2] * cofactors[6];
    // A NaN determinant compares false with 1e-12, so it needs the finite test to be caught.
    if (!std::isfinite(det) || std::abs(det) < 1e-12) throw std::invalid_argument("a colour matrix with no inverse");
    Matrix3 out;
    for (int i = 0; i < 9; ++i) out[i] = cofactors[i] / det;
    return out;
}

namespace {

// XYZ of a chromaticity at luminance 1.
std::array<double, 3> xyz(const Chromaticity& c) {
    // Written as a negation so that a NaN y is refused too.
    if (!(c.y > 0)) throw std::invalid_argument("a chromaticity with y <= 0");
    return {c.x / c.y, 1.0, (1 - c.x - c.y) / c.y};
}

constexpr Matrix3 bradford{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
constexpr std::array<double, 3> d50{0.9642, 1.0, 0.8249};

Matrix3 diagonal(const std::array<double, 3>& v) { return {v[0], 0, 0, 0, v[1], 0, 0, 0, v[2]}; }

}  // namespace

Matrix3 rgb_to_xyz_d50(const Primaries& p) {
    const auto r = xyz(p.red), g = xyz(p.green), b = xyz(p.blue), w = xyz(p.white);
    const Matrix3 columns{r[0], g[0], b[0], r[1], g[1], b[1], r[2], g[2], b[2]};
    // Each primary's luminance, so that (1, 1, 1) is the white.
    const auto scale = apply(inverse(columns), w);
    const Matrix3 to_xyz = columns * diagonal(scale);
    // Bradford: the white's cone responses scaled to D50's.
    const auto cone_white = apply(bradford, w);
    const auto cone_d50 = apply(bradford, d50);
    // Read from right to left: XYZ to cone responses, scale each, then back to XYZ.
    const Matrix3 adapt =
        inverse(bradford) *
        diagonal({cone_d50[0] / cone_white[0], cone_d50[1] / cone_white[1], cone_d50[2] / cone_white[2]}) * bradford;
    return adapt * to_xyz;
}

Matrix3 to_linear_srgb(const Matrix3& to_xyz_d50) { return inverse(rgb_to_xyz_d50(srgb_primaries)) * to_xyz_d50; }

// Negative input takes the straight segment, so pow never sees a negative base.
double srgb_encode(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

double srgb_decode(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

}  // namespace cobble
