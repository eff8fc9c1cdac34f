#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/pixel_buffers.h"

namespace cobble {
namespace {

TEST(PixelBuffers, SizeClassesAreAtMostAQuarterAboveTheCountFourADoubling) {
    struct Case {
        std::size_t count, size;
    };
    for (const Case c : {Case{0, 1024}, Case{1, 1024}, Case{1024, 1024}, Case{1025, 1280}, Case{1280, 1280},
                         Case{1281, 1536}, Case{2048, 2048}, Case{2049, 2560}, Case{10000, 10240},
                         Case{1024 * 576, 1024 * 640}, Case{2048 * 1152, 2048 * 1280}}) {
        EXPECT_EQ(PixelBuffers::size_class(c.count), c.size) << c.count;
    }
    for (std::size_t count = 1025; count < 300000; count += 997) {
        const std::size_t size = PixelBuffers::size_class(count);
        ASSERT_GE(size, count);
        ASSERT_LE(size, count + count / 4) << count;
        ASSERT_EQ(PixelBuffers::size_class(size), size) << count;
    }
}

// A small picture takes a small buffer, and a freed one serves its own class
// and the class below, never a class that would waste more than that.
TEST(PixelBuffers, AFreeBufferServesItsClassAndTheOneBelow) {
    const auto pool = std::make_shared<PixelBuffers>();
    EXPECT_EQ(pool->take(100 * 100)->capacity, 10240u);
    ASSERT_EQ(pool->free_count(), 1u);
    const std::uint32_t* kept = pool->take(9000)->pixels.get();  // 9216, the class below
    EXPECT_EQ(pool->take(10240)->pixels.get(), kept);

    PixelBuffers::Loan small = pool->take(1000);
    EXPECT_EQ(small->capacity, 1024u);
    PixelBuffers::Loan large = pool->take(20000);  // a class of its own
    EXPECT_NE(large->pixels.get(), kept);
    EXPECT_EQ(large->capacity, 20480u);
}

// Steady redraws of one picture whose size wanders a little take no new
// buffer: each new one is the one the last picture gave back.
TEST(PixelBuffers, SteadyRedrawsReuseTheBufferGivenBack) {
    const auto pool = std::make_shared<PixelBuffers>();
    PixelBuffers::Loan shown = pool->take(600 * 400);
    std::vector<const std::uint32_t*> seen{shown->pixels.get()};
    for (int i = 0; i < 40; ++i) {
        PixelBuffers::Loan next = pool->take(std::size_t(600 + i % 7) * std::size_t(400 - i % 5));
        seen.push_back(next->pixels.get());
        shown = std::move(next);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 2);
    EXPECT_LE(pool->free_count(), 1u);
}

// Whether the kernel may back the mapping holding `address` with huge pages
// (its THPeligible line in /proc/self/smaps).
bool huge_page_eligible(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') inside = start <= at && at < end;
        if (inside && line.starts_with("THPeligible:")) return line.find('1') != std::string::npos;
    }
    return false;
}

bool huge_pages_offered() {
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(enabled, modes);
    return !modes.empty() && modes.find("[never]") == std::string::npos;
}

// Canvas-sized buffers lie in huge pages, so that a pile of them is held in
// few page-table entries; small ones do not round up to a huge page.
TEST(PixelBuffers, LargeBuffersLieInHugePages) {
    if (!huge_pages_offered()) GTEST_SKIP() << "this system offers no huge pages";
    const auto pool = std::make_shared<PixelBuffers>();
    for (const std::size_t canvas_pixels : {std::size_t{1024} * 576, std::size_t{2048} * 1152}) {
        PixelBuffers::Loan canvas = pool->take(canvas_pixels);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(canvas->pixels.get()) % (std::uintptr_t{2} << 20), 0u)
            << canvas_pixels;
        EXPECT_TRUE(huge_page_eligible(canvas->pixels.get())) << canvas_pixels;
    }
    PixelBuffers::Loan small = pool->take(100 * 100);
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(small->pixels.get()) % (std::uintptr_t{2} << 20), 0u);
}

}  // namespace
}  // namespace cobble
