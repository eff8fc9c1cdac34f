// Exactness at the size limit of a drawn picture: the far edge of a huge
// target, where float coordinates would lose pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "pixels/size_limits.h"
#include "render/filter_weights.h"
#include "render/render.h"
#include "render/turned_size.h"
#include "test_pictures.h"

namespace cobble {
namespace {

// The Lanczos weights of target pixel `index`, worked out in long double.
struct ExactWeights {
    int first = 0;
    std::vector<long double> weights;
};

ExactWeights exact_weights(int source_size, int target_size, int index) {
    const long double scale = (long double)source_size / target_size;
    const long double stretch = std::max(scale, 1.0L);
    const long double support = 3 * stretch;
    const long double centre = (index + 0.5L) * scale;
    const auto sinc = [](long double x) {
        return x == 0 ? 1.0L : std::sin(std::numbers::pi_v<long double> * x) / (std::numbers::pi_v<long double> * x);
    };
    ExactWeights out;
    out.first = std::max(int(std::floor(centre - support - 0.5L)) + 1, 0);
    const int last = std::min(int(std::ceil(centre + support - 0.5L)) - 1, source_size - 1);
    long double sum = 0;
    for (int j = out.first; j <= last; ++j) {
        const long double x = (j + 0.5L - centre) / stretch;
        const long double w = std::fabs(x) < 3 ? sinc(x) * sinc(x / 3) : 0;
        out.weights.push_back(w);
        sum += w;
    }
    for (long double& w : out.weights) {
        w /= sum;
    }
    return out;
}

// The last pixels of a target max_drawn_side wide, enlarged and shrunk: the
// rows of a window are those of the whole table bit for bit, and they are the
// exact weights within one fixed-point unit, starting at the right source pixel.
TEST(FarEdge, LanczosWeightsOfTheLastPixelsAreExact) {
    const int target = max_drawn_side;
    for (const int source : {97, 5000, 1000003}) {
        const FilterWeights all = lanczos_weights(source, target);
        FilterWeights window;
        const int from = target - 9;
        lanczos_weights(source, target, from, target, window);
        ASSERT_EQ(window.taps, all.taps);
        for (int i = from; i < target; ++i) {
            const std::size_t row = std::size_t(i - from);
            ASSERT_EQ(window.first[row], all.first[std::size_t(i)]) << i;
            ASSERT_EQ(0, std::memcmp(window.weights.data() + row * std::size_t(window.taps),
                                     all.weights.data() + std::size_t(i) * std::size_t(all.taps),
                                     std::size_t(all.taps) * sizeof(std::int16_t)))
                << source << " to " << target << ", pixel " << i;
            const ExactWeights exact = exact_weights(source, target, i);
            const int offset = exact.first - window.first[row];
            ASSERT_GE(offset, 0) << i;
            for (int k = 0; k < window.taps; ++k) {
                const int e = k - offset;
                const long double want = e >= 0 && e < int(exact.weights.size()) ? exact.weights[std::size_t(e)] : 0;
                EXPECT_NEAR(window.weights[row * std::size_t(window.taps) + std::size_t(k)], double(want) * weight_one,
                            1.0)
                    << source << " to " << target << ", pixel " << i << ", tap " << k;
            }
        }
    }
}

// The far corner of a turned box nearly max_drawn_side wide: each pixel is
// the source pixel under its centre turned back, worked out in long double
// (points within a hair of a pixel's edge are left out, as either side is
// right there), or transparent beyond the source.
TEST(FarEdge, TheTurnPicksThePixelUnderEachCentreAtTheFarCorner) {
    const int width = max_drawn_side - 1;
    const int height = 5;
    const Picture source = test::labelled_picture(width, height);
    RenderScratch scratch;
    for (const int angle : {1, 179, 359}) {
        const Size box = turned_size(width, height, angle);
        ASSERT_GT(box.width, max_drawn_side - 200);
        const long double radians = angle * std::numbers::pi_v<long double> / 180;
        const long double c = std::cos(radians), s = std::sin(radians);
        // 70 x 50 pixels about the thin turned source where it crosses
        // column `left` + 35.
        const auto on_the_source = [&](int left) {
            const long double u = left + 35.5L - box.width / 2.0L;
            const int top = int(std::lround(-u * s / c + box.height / 2.0L)) - 25;
            return Rect{left, std::clamp(top, 0, box.height - 50), 70, 50};
        };
        for (const Rect region : {on_the_source(box.width - 70), on_the_source(0), on_the_source(box.width / 2 - 35)}) {
            std::vector<std::uint32_t> out(std::size_t(region.width) * std::size_t(region.height));
            render(source, Look(), RenderPlan({width, height}, {width, height}, angle, region), scratch, nullptr,
                   out.data(), region.width);
            int checked = 0, inside = 0;
            for (int r = 0; r < region.height; ++r) {
                for (int k = 0; k < region.width; ++k) {
                    const long double u = region.left + k + 0.5L - box.width / 2.0L;
                    const long double v = region.top + r + 0.5L - box.height / 2.0L;
                    const long double x = width / 2.0L + (u * c - v * s);
                    const long double y = height / 2.0L + (u * s + v * c);
                    const auto near_edge = [](long double t) { return std::fabs(t - std::round(t)) < 1e-6L; };
                    if (near_edge(x) || near_edge(y)) continue;
                    ++checked;
                    const long double sx = std::floor(x), sy = std::floor(y);
                    std::uint32_t want = 0;
                    if (sx >= 0 && sy >= 0 && sx < width && sy < height) {
                        const std::uint8_t* p = source.pixel(int(sx), int(sy));
                        want = 0xff000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
                        ++inside;
                    }
                    ASSERT_EQ(out[std::size_t(r) * std::size_t(region.width) + std::size_t(k)], want)
                        << angle << " degrees, box pixel (" << region.left + k << ", " << region.top + r << ")";
                }
            }
            EXPECT_GT(checked, region.width * region.height * 9 / 10);
            EXPECT_GT(inside, 0);
        }
    }
}

}  // namespace
}  // namespace cobble
