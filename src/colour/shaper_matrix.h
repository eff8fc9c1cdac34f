#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "colour/rgb_space.h"

namespace cobble {

struct ShaperTables;

// A transform to sRGB made of a curve for each input channel, a 3x3 matrix
// and sRGB's curve: what a matrix-shaper ICC profile, a PNG file's gamma and
// chromaticities, and video's code points describe. Its tables are built once
// from the curves (shaper_matrix_rows.h) and applied in Highway, the same bits
// on every instruction set: for 8-bit samples the curves and the matrix in
// one table of integer products, for 16-bit ones float curves and matrix.
class ShaperMatrix {
public:
    // A channel's sample, 0 .. 1, to linear light, 1 for the white.
    using Curve = std::function<double(double)>;

    // `curves` of R, G and B; `to_srgb`, linear input to linear sRGB. The
    // curves are tabulated for samples of `sample_bits` (8 or 16) bits.
    ShaperMatrix(const std::array<Curve, 3>& curves, const Matrix3& to_srgb, int sample_bits);

    // As ColourCube's: `pixels` straight 8-bit RGBA pixels, alpha kept; and
    // 16-bit big-endian samples, 3 or 4 channels a pixel, to 8-bit RGBA.
    void convert_rgba8(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const;
    void convert_rgb16(const std::uint8_t* in, std::size_t channels, std::uint8_t* out, std::size_t pixels) const;

private:
    ShaperTables tables() const;

    int sample_bits_;
    std::vector<std::int32_t> products_;
    std::vector<float> curves_;
    std::array<float, 12> columns_{};
    std::vector<std::uint8_t> encode_;
};

}  // namespace cobble
