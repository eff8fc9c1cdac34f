#include "render/filter_weights.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "pixels/worker_pool.h"

namespace cobble {

namespace {

constexpr double lobes = 3.0;

double sinc(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos(double x) { return std::abs(x) < lobes ? sinc(x) * sinc(x / lobes) : 0.0; }

// The weights `row` divided by their `sum`, in fixed point, summing to exactly
// weight_one: each rounded down, then the units still missing go one each to
// the weights that rounding down cut the most (the earlier on a tie), so that
// no weight is more than one unit from its exact value. `cut` is room for
// row.size() values.
void fixed_weights(const std::vector<double>& row, double sum, std::vector<double>& cut, std::int16_t* out) {
    const int taps = int(row.size());
    int total = 0;
    for (int k = 0; k < taps; ++k) {
        const double exact = row[std::size_t(k)] / sum * weight_one;
        const double low = std::floor(exact);
        out[k] = std::int16_t(low);
        cut[std::size_t(k)] = row[std::size_t(k)] == 0.0 ? -1.0 : exact - low;
        total += out[k];
    }
    for (int missing = weight_one - total; missing > 0; --missing) {
        const auto most = std::max_element(cut.begin(), cut.end());
        ++out[most - cut.begin()];
        *most = -1.0;
    }
}

// A weight costs two sines and a few divisions: about this many of the
// operations that split_rows() counts.
constexpr std::int64_t weight_work = 40;

}  // namespace

FilterWeights lanczos_weights(int source_size, int target_size) {
    FilterWeights table;
    lanczos_weights(source_size, target_size, 0, target_size, table);
    return table;
}

// Source pixels are centred a whole pixel apart, so the window of a target
// pixel, 2 * support wide and open at both ends, holds at most
// ceil(2 * support) of them.
int lanczos_taps(int source_size, int target_size) {
    const double stretch = std::max(double(source_size) / double(target_size), 1.0);
    return std::min(int(std::ceil(2.0 * lobes * stretch)), source_size);
}

void lanczos_weights(int source_size, int target_size, int from, int to, FilterWeights& table) {
    const double scale = double(source_size) / double(target_size);
    const double stretch = std::max(scale, 1.0);
    const double support = lobes * stretch;

    table.taps = lanczos_taps(source_size, target_size);
    table.from = from;
    table.first.resize(std::size_t(to - from));
    table.weights.resize(std::size_t(to - from) * std::size_t(table.taps));
    table.pairs.resize(std::size_t(to - from) * std::size_t(tap_pairs(table.taps)));

    // Each target pixel's weights depend on its index alone, so the rows are
    // shared over the cores.
    const std::int64_t work = std::int64_t{to - from} * table.taps * weight_work;
    split_rows(to - from, work, [&](int, int begin, int end) {
        std::vector<double> row(std::size_t(table.taps));
        std::vector<double> cut(std::size_t(table.taps));
        for (int i = from + begin; i < from + end; ++i) {
            const double centre = (i + 0.5) * scale;
            // Source pixel j is centred at j + 0.5 and counts while it lies
            // strictly within the support.
            int lowest = std::max(int(std::floor(centre - support - 0.5)) + 1, 0);
            int highest = std::min(int(std::ceil(centre + support - 0.5)) - 1, source_size - 1);
            // Rounding may let in one pixel more, at the edge of the support,
            // where the filter is zero to double precision: the farther goes.
            while (highest - lowest + 1 > table.taps) {
                if (centre - (lowest + 0.5) > highest + 0.5 - centre) {
                    ++lowest;
                } else {
                    --highest;
                }
            }
            const int count = highest - lowest + 1;
            const int first = std::min(lowest, source_size - table.taps);
            const int offset = lowest - first;

            double sum = 0.0;
            std::fill(row.begin(), row.end(), 0.0);
            for (int k = 0; k < count; ++k) {
                const double w = lanczos((lowest + k + 0.5 - centre) / stretch);
                row[std::size_t(offset) + std::size_t(k)] = w;
                sum += w;
            }
            table.first[std::size_t(i - from)] = first;
            std::int16_t* weights = table.weights.data() + std::size_t(i - from) * std::size_t(table.taps);
            fixed_weights(row, sum, cut, weights);
            weight_pairs(weights, table.taps,
                         table.pairs.data() + std::size_t(i - from) * std::size_t(tap_pairs(table.taps)));
        }
    });
}

}  // namespace cobble
