#include "pixels/pages_ahead.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "pixels/picture.h"

namespace cobble {
namespace {

constexpr std::size_t block_bytes = std::size_t{48} << 20;

// The pattern written at byte `i`: no page of it is all zeros, what a page
// the kernel maps in holds.
std::uint8_t pattern(std::size_t i) { return std::uint8_t(i * 7 + (i >> 12) + 1); }

// Whether the 4 KiB page holding `at` is mapped in.
bool resident(const std::uint8_t* at) {
    const long page = sysconf(_SC_PAGESIZE);
    const auto address = reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t(page - 1);
    unsigned char in = 0;
    EXPECT_EQ(mincore(reinterpret_cast<void*>(address), std::size_t(page), &in), 0);
    return (in & 1) != 0;
}

// Waits, up to a limit, until the page holding `at` is mapped in.
bool wait_until_resident(const std::uint8_t* at) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!resident(at) && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return resident(at);
}

// Blocks as pictures get them (2 MiB aligned), and off the alignment by a
// page and a half, as the thread must cope with ragged ends.
class PagesAheadTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PagesAheadTest, PagesWrittenAlreadyKeepTheirBytes) {
    const std::size_t offset = GetParam();
    auto memory = allocate_bytes(block_bytes + offset);
    std::uint8_t* block = memory.get() + offset;
    // The first half written, as by another writer the thread knows nothing
    // of: it takes the untouched half from the end, then comes to these.
    const std::size_t half = block_bytes / 2;
    for (std::size_t i = 0; i < half; ++i) block[i] = pattern(i);
    {
        PagesAhead ahead(block, block_bytes);
        ASSERT_TRUE(wait_until_resident(block + half + huge_page_bytes));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < half; ++i) wrong += block[i] != pattern(i);
    EXPECT_EQ(wrong, 0U);
}

TEST_P(PagesAheadTest, MapsThePagesFarFromTheWriterBeforeItGetsThere) {
    const std::size_t offset = GetParam();
    auto memory = allocate_bytes(block_bytes + offset);
    std::uint8_t* block = memory.get() + offset;
    // Freshly allocated, untouched: the far end is not mapped in yet.
    ASSERT_FALSE(resident(block + block_bytes - (std::size_t{3} << 20)));
    PagesAhead ahead(block, block_bytes);
    block[0] = 1;
    ahead.written(1);
    EXPECT_TRUE(wait_until_resident(block + block_bytes / 2));
    EXPECT_TRUE(resident(block + block_bytes - (std::size_t{3} << 20)));
}

INSTANTIATE_TEST_SUITE_P(Alignments, PagesAheadTest, ::testing::Values(std::size_t{0}, std::size_t{6} << 10));

}  // namespace
}  // namespace cobble
