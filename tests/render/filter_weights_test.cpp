// The Lanczos weight tables: as narrow as the widest window any row needs,
// since every tap of the table costs a multiply-add of every pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/filter_weights.h"

namespace cobble {
namespace {

struct Ratio {
    int source, target;
};

void PrintTo(const Ratio& r, std::ostream* out) { *out << r.source << " to " << r.target; }

class WeightTable : public testing::TestWithParam<Ratio> {};

// Each row lies within the source and sums to 1, and some row has weights
// other than zero in its first and its last tap: no tap is there for nothing.
TEST_P(WeightTable, IsAsWideAsTheWidestWindow) {
    const Ratio r = GetParam();
    const FilterWeights table = lanczos_weights(r.source, r.target);
    ASSERT_EQ(table.taps, lanczos_taps(r.source, r.target));
    int widest = 0;
    for (int i = 0; i < r.target; ++i) {
        const int first = table.first[std::size_t(i)];
        ASSERT_GE(first, 0);
        ASSERT_LE(first + table.taps, r.source) << "row " << i;
        const float* w = table.weights.data() + std::size_t(i) * std::size_t(table.taps);
        double sum = 0.0;
        int low = table.taps, high = -1;
        for (int k = 0; k < table.taps; ++k) {
            sum += w[k];
            if (w[k] != 0.0f) {
                low = std::min(low, k);
                high = k;
            }
        }
        EXPECT_NEAR(sum, 1.0, 1e-5) << "row " << i;
        widest = std::max(widest, high - low + 1);
    }
    EXPECT_EQ(widest, table.taps);
}

INSTANTIATE_TEST_SUITE_P(Ratios, WeightTable,
                         testing::Values(Ratio{300, 600}, Ratio{400, 1111}, Ratio{3000, 1500}, Ratio{4000, 1789},
                                         Ratio{1200, 800}, Ratio{999, 270}, Ratio{5000, 500}, Ratio{7, 3}, Ratio{5, 1},
                                         Ratio{2, 9}));

}  // namespace
}  // namespace cobble
