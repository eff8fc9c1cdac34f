/*
 * Checks that a digest made in the background from a shared buffer equals the one a FileDigest
 * gives for the same bytes in a single call, and that the buffer is let go afterwards. The helpers
 * supply the patterned bytes and that reference value. Lifetime is watched through a weak_ptr,
 * which sees the buffer freed without keeping it alive.
 */
#include "picture/background_digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace cobble {
namespace {

std::shared_ptr<std::uint8_t[]> some_bytes(std::size_t count) {
    std::shared_ptr<std::uint8_t[]> bytes(new std::uint8_t[count]);
    // The multiple of 131 repeats every 256 bytes, so the shift is what sets one MiB apart from
    // the next: byte 0 is 7, byte 1 << 20 is 8.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = std::uint8_t(i * 131 + (i >> 20) + 7);
    return bytes;
}

FileDigest::Value digest_at_once(const std::uint8_t* bytes, std::size_t count) {
    FileDigest digest;
    digest.add({bytes, count});
    return digest.value();
}

// Sizes about the pieces it is made in, each asked for by two threads at once.
TEST(BackgroundDigest, IsTheDigestOfAllTheBytes) {
    constexpr std::size_t mib = std::size_t{1} << 20;
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, mib - 1, mib, mib + 1, 3 * mib + mib / 2}) {
        const std::shared_ptr<std::uint8_t[]> bytes = some_bytes(count);
        const FileDigest::Value expected = digest_at_once(bytes.get(), count);
        const BackgroundDigest digest(bytes, count);
        FileDigest::Value seen_by_other{};
        std::thread other([&] { seen_by_other = digest.value(); });
        EXPECT_EQ(digest.value(), expected) << count;
        // The other thread writes seen_by_other, so it may be read only after the join.
        other.join();
        EXPECT_EQ(seen_by_other, expected) << count;
    }
}

TEST(BackgroundDigest, HoldsTheBytesUntilItIsMade) {
    const std::size_t count = std::size_t{5} << 20;
    std::weak_ptr<std::uint8_t[]> held;
    FileDigest::Value expected{};
    // Declared outside the block so that it outlives the test's own pointer to the bytes.
    std::unique_ptr<BackgroundDigest> digest;
    {
        const std::shared_ptr<std::uint8_t[]> bytes = some_bytes(count);
        expected = digest_at_once(bytes.get(), count);
        held = bytes;
        digest = std::make_unique<BackgroundDigest>(bytes, count);
    }
    // Asked before the expiry check, since value() returns only a finished digest.
    EXPECT_EQ(digest->value(), expected);
    EXPECT_TRUE(held.expired());
}

// One that goes before it is made stops, and gives the bytes back.
TEST(BackgroundDigest, GoingBeforeItIsMadeStopsIt) {
    const std::size_t count = std::size_t{32} << 20;
    std::weak_ptr<std::uint8_t[]> held;
    {
        const std::shared_ptr<std::uint8_t[]> bytes(new std::uint8_t[count]());
        held = bytes;
        // Destroyed before `bytes`, being declared after it.
        const BackgroundDigest digest(bytes, count);
    }
    EXPECT_TRUE(held.expired());
}

}  // namespace
}  // namespace cobble
