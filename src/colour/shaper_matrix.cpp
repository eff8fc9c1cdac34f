/*
 * Turns three curves and a matrix into lookup tables once, then passes rows with those tables to
 * the row kernels. The sample size fixed at construction decides which tables are filled: integer
 * products for 8 bits, or float curves and matrix columns for 16. The other set stays unfilled, so
 * each conversion checks the size before it hands out pointers.
 */
#include "colour/shaper_matrix.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "colour/shaper_matrix_rows.h"

namespace cobble {
namespace {

// sRGB's 8-bit values of the output table's entries (shaper_matrix_rows.h),
// each that of the middle of the linear units it stands for. An entry holds
// b from where linear light encodes to b - 0.5, so only the 255 thresholds
// take sRGB's curve.
std::vector<std::uint8_t> encode_table() {
    std::vector<std::uint8_t> table(kEncodeEntries);
    double thresholds[255];
    // Threshold b is the linear light at which the output steps from b to b + 1: threshold 0 is
    // the decoded value of 0.5 / 255, scaled to kLinearOne.
    for (int b = 0; b < 255; ++b) thresholds[b] = srgb_decode((b + 0.5) / 255) * kLinearOne;
    int value = 0;
    // Thresholds and middles both rise, so one pass suffices and value never steps back.
    for (std::int32_t i = 0; i < kEncodeEntries; ++i) {
        const double middle =
            i < kFineEntries ? i : double((i - kCoarseStart) << kCoarseShift) + ((1 << kCoarseShift) - 1) / 2.0;
        while (value < 255 && thresholds[value] <= middle) ++value;
        table[std::size_t(i)] = std::uint8_t(value);
    }
    return table;
}

}  // namespace

// The curves are called only during construction and not kept, so they may refer to data that is
// released afterwards, as those of icc_transform do.
ShaperMatrix::ShaperMatrix(const std::array<Curve, 3>& curves, const Matrix3& to_srgb, int sample_bits)
    : sample_bits_(sample_bits), encode_(encode_table()) {
    if (sample_bits != 8 && sample_bits != 16) {
        throw std::invalid_argument("matrix-shaper transform for " + std::to_string(sample_bits) +
                                    "-bit samples, not 8 or 16");
    }
    const std::size_t size = std::size_t{1} << sample_bits;
    const double top = double(size - 1);
    if (sample_bits == 16) {
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t j = 0; j < 3; ++j) columns_[c * 4 + j] = float(to_srgb[j * 3 + c]);
        }
        curves_.resize(3 * size);
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t i = 0; i < size; ++i) {
                const double linear = curves[c](double(i) / top);
                curves_[c * size + i] = std::isfinite(linear) ? float(linear) : 0.0f;
            }
        }
        return;
    }
    // Four words a sample, the fourth left 0: blue sample 200 starts at word (2 * 256 + 200) * 4 =
    // 2848.
    products_.resize(3 * size * 4);
    const double limit = kProductLimit;
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < size; ++i) {
            const double linear = curves[c](double(i) / top);
            std::int32_t* row = &products_[(c * size + i) * 4];
            for (std::size_t j = 0; j < 3; ++j) {
                const double product = to_srgb[j * 3 + c] * linear * kLinearOne;
                // A curve value that is not finite counts as 0; large finite products are clamped
                // before the conversion to integer.
                row[j] = std::isfinite(linear) ? std::int32_t(std::lround(std::clamp(product, -limit, limit))) : 0;
            }
        }
    }
}

// The pointers are borrowed from this object's tables and last no longer than it does.
ShaperTables ShaperMatrix::tables() const {
    return {products_.data(), curves_.data(), columns_.data(), encode_.data()};
}

void ShaperMatrix::convert_rgba8(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
    if (sample_bits_ != 8) throw std::invalid_argument("8-bit pixels through a transform built for 16-bit ones");
    shaper_rgba8_rows(tables(), in, out, pixels);
}

void ShaperMatrix::convert_rgb16(const std::uint8_t* in, std::size_t channels, std::uint8_t* out,
                                 std::size_t pixels) const {
    if (sample_bits_ != 16) throw std::invalid_argument("16-bit pixels through a transform built for 8-bit ones");
    if (channels != 3 && channels != 4) {
        throw std::invalid_argument("matrix-shaper transform: 16-bit pixels of " + std::to_string(channels) +
                                    " channels, not 3 or 4");
    }
    shaper_rgb16_rows(tables(), in, channels, out, pixels);
}

}  // namespace cobble
