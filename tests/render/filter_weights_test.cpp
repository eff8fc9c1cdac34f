// The Lanczos weight tables: as narrow as the widest window any row needs,
// since every tap of the table costs a multiply-add of every pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/filter_weights.h"

namespace cobble {
namespace {

struct Ratio {
    int source, target;
};

void PrintTo(const Ratio& r, std::ostream* out) { *out << r.source << " to " << r.target; }

class WeightTable : public testing::TestWithParam<Ratio> {};

// Each row lies within the source and sums to exactly one in fixed point, and
// some row has weights other than zero over all its taps but the first and
// the last: no tap is there for nothing, but where the stretched filter's far
// tails at the ends of the window are below half a fixed-point unit.
TEST_P(WeightTable, IsAsWideAsTheWidestWindow) {
    const Ratio r = GetParam();
    const FilterWeights table = lanczos_weights(r.source, r.target);
    ASSERT_EQ(table.taps, lanczos_taps(r.source, r.target));
    int widest = 0;
    for (int i = 0; i < r.target; ++i) {
        const int first = table.first[std::size_t(i)];
        ASSERT_GE(first, 0);
        ASSERT_LE(first + table.taps, r.source) << "row " << i;
        const std::int16_t* w = table.weights.data() + std::size_t(i) * std::size_t(table.taps);
        int sum = 0;
        int low = table.taps, high = -1;
        for (int k = 0; k < table.taps; ++k) {
            sum += w[k];
            if (w[k] != 0) {
                low = std::min(low, k);
                high = k;
            }
        }
        EXPECT_EQ(sum, weight_one) << "row " << i;
        widest = std::max(widest, high - low + 1);
    }
    EXPECT_GE(widest, table.taps - 2);
}

INSTANTIATE_TEST_SUITE_P(Ratios, WeightTable,
                         testing::Values(Ratio{300, 600}, Ratio{400, 1111}, Ratio{3000, 1500}, Ratio{4000, 1789},
                                         Ratio{1200, 800}, Ratio{999, 270}, Ratio{5000, 500}, Ratio{7, 3}, Ratio{5, 1},
                                         Ratio{2, 9}));

}  // namespace
}  // namespace cobble
