#pragma once

#include <array>
#include <span>

namespace cobble {

// A 3x3 matrix, row by row.
using Matrix3 = std::array<double, 9>;

Matrix3 operator*(const Matrix3& a, const Matrix3& b);
// The matrix applied to the column vector `v`.
std::array<double, 3> apply(const Matrix3& m, const std::array<double, 3>& v);
// The matrix applied in place to each triple of `values`.
void apply_to_triples(const Matrix3& m, std::span<double> values);
// Throws std::invalid_argument for a matrix with no inverse.
Matrix3 inverse(const Matrix3& m);

// A point of the CIE 1931 xy chromaticity diagram.
struct Chromaticity {
    double x = 0;
    double y = 0;
};

// An RGB space's primaries and white point.
struct Primaries {
    Chromaticity red, green, blue, white;
};

// sRGB's (BT.709's) primaries and D65 white.
inline constexpr Primaries srgb_primaries{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.3290}};

// The matrix from the space's linear RGB to CIE XYZ relative to a D50 white,
// as ICC profiles hold it: the space's white adapted to D50 with the Bradford
// transform, white (1, 1, 1) mapping to D50 (0.9642, 1, 0.8249). Throws
// std::invalid_argument for primaries that span no space.
Matrix3 rgb_to_xyz_d50(const Primaries& primaries);

// The matrix from linear RGB of a space whose rgb_to_xyz_d50 is `to_xyz_d50`
// to linear sRGB.
Matrix3 to_linear_srgb(const Matrix3& to_xyz_d50);

// sRGB's curve: linear light 0 .. 1 to its encoded value, and back.
double srgb_encode(double linear);
double srgb_decode(double encoded);

// `curve`, a curve of 0 .. 1, extended to negative values as an odd
// function: -curve(-v) below 0. A colour beyond a gamut then leaves 0 .. 1
// as smoothly on the dark side as it does past the white.
template <typename Curve>
double odd_extension(const Curve& curve, double v) {
    return v < 0 ? -curve(-v) : curve(v);
}

}  // namespace cobble
