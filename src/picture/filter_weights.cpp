/*
 * Builds the Lanczos table for resampling one axis: for each target pixel, the first source pixel
 * it reads and a fixed number of weights. Rows have equal length, so a reader can step through the
 * weights by taps alone. Both sizes must be above zero.
 */
#include "picture/filter_weights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cobble {

namespace {

constexpr double lobes = 3.0;

double sinc(double x) {
    // The limit at zero, where the division below would be 0 / 0.
    if (x == 0.0) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos(double x) {
    return std::abs(x) < lobes ? sinc(x) * sinc(x / lobes) : 0.0;
}

}  // namespace

FilterWeights lanczos_weights(int source_size, int target_size) {
    const double scale = double(source_size) / double(target_size);
    // Shrinking widens the filter to cover the source pixels that merge; enlarging keeps it at
    // three lobes. From 100 to 50 pixels, stretch is 2, support 6 and taps 13.
    const double stretch = std::max(scale, 1.0);
    const double support = lobes * stretch;

    FilterWeights table;
    table.taps = std::min(int(std::ceil(support)) * 2 + 1, source_size);
    table.first.resize(std::size_t(target_size));
    table.weights.assign(std::size_t(target_size) * std::size_t(table.taps), 0.0f);

    std::vector<double> row(std::size_t(table.taps));
    for (int i = 0; i < target_size; ++i) {
        const double centre = (i + 0.5) * scale;
        // Source pixel j is centred at j + 0.5 and counts while it lies
        // strictly within the support.
        const int lowest = std::max(int(std::floor(centre - support - 0.5)) + 1, 0);
        const int highest = std::min(int(std::ceil(centre + support - 0.5)) - 1, source_size - 1);
        const int count = highest - lowest + 1;
        // Near the far edge the row starts earlier to stay inside the source, and offset leaves
        // zeros in front: for the last pixel of 100 to 50, lowest is 93, first 87 and offset 6.
        const int first = std::min(lowest, source_size - table.taps);
        const int offset = lowest - first;

        double sum = 0.0;
        std::fill(row.begin(), row.end(), 0.0);
        for (int k = 0; k < count; ++k) {
            const double w = lanczos((lowest + k + 0.5 - centre) / stretch);
            row[std::size_t(offset + k)] = w;
            sum += w;
        }
        table.first[std::size_t(i)] = first;
        float* out = table.weights.data() + std::size_t(i) * std::size_t(table.taps);
        for (int k = 0; k < table.taps; ++k) {
            // Dividing by the sum makes the weights add up to 1 even where the edge cuts the
            // filter off, so flat areas keep their level.
            out[k] = float(row[std::size_t(k)] / sum);
        }
    }
    return table;
}

}  // namespace cobble
