#include "pixels/next_serial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "pixels/picture.h"

namespace cobble {
namespace {

// Pictures, display pictures and drawn texts take their serials from one
// counter: none is 0, and none is given twice, however many threads ask at
// once, nor to a picture and to any other owner.
TEST(NextSerial, IsNeverZeroAndNeverGivenTwice) {
    constexpr int threads = 4;
    constexpr int each = 5000;
    std::vector<std::vector<std::uint64_t>> given(threads);
    std::vector<std::thread> askers;
    for (int t = 0; t < threads; ++t) {
        askers.emplace_back([&given, t] {
            for (int i = 0; i < each; ++i) given[std::size_t(t)].push_back(next_serial());
        });
    }
    std::vector<std::uint64_t> all;
    for (int i = 0; i < 100; ++i) all.push_back(Picture(PictureWriter(2, 2)).rgba.serial());
    for (std::thread& asker : askers) asker.join();
    for (const auto& own : given) all.insert(all.end(), own.begin(), own.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_NE(all.front(), 0u);
}

}  // namespace
}  // namespace cobble
