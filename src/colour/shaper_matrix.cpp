#include "colour/shaper_matrix.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "colour/shaper_matrix_rows.h"

namespace cobble {

ShaperMatrix::ShaperMatrix(const std::array<Curve, 3>& curves, const Matrix3& to_srgb, int sample_bits)
    : curve_size_(std::size_t{1} << sample_bits), encode_(kEncodeSteps + 1) {
    if (sample_bits != 8 && sample_bits != 16) {
        throw std::invalid_argument("matrix-shaper transform for " + std::to_string(sample_bits) +
                                    "-bit samples, not 8 or 16");
    }
    curves_.resize(3 * curve_size_);
    const double top = double(curve_size_ - 1);
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < curve_size_; ++i) {
            const double linear = curves[c](double(i) / top);
            curves_[c * curve_size_ + i] = std::isfinite(linear) ? float(linear) : 0.0f;
        }
    }
    for (int i = 0; i < 9; ++i) matrix_[i] = float(to_srgb[i]);
    for (int i = 0; i <= kEncodeSteps; ++i) {
        encode_[i] = std::uint32_t(std::lround(srgb_encode(double(i) / kEncodeSteps) * 255));
    }
}

void ShaperMatrix::convert_rgba8(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
    if (curve_size_ != 256) throw std::invalid_argument("8-bit pixels through a transform built for 16-bit ones");
    shaper_rgba8_rows({curves_.data(), curve_size_, matrix_.data(), encode_.data()}, in, out, pixels);
}

void ShaperMatrix::convert_rgb16(const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                                 std::size_t pixels) const {
    if (curve_size_ != 65536) throw std::invalid_argument("16-bit pixels through a transform built for 8-bit ones");
    if (channels != 3 && channels != 4) {
        throw std::invalid_argument("matrix-shaper transform: 16-bit pixels of " + std::to_string(channels) +
                                    " channels, not 3 or 4");
    }
    shaper_rgb16_rows({curves_.data(), curve_size_, matrix_.data(), encode_.data()}, in, channels, out, pixels);
}

}  // namespace cobble
