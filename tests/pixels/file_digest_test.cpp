#include "pixels/file_digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cobble {
namespace {

std::vector<std::uint8_t> some_bytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = std::uint8_t(i * 131 + 7);
    return bytes;
}

FileDigest::Value digest_in_pieces(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
    FileDigest digest;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        digest.add({bytes.data() + at, std::min(piece, bytes.size() - at)});
    return digest.value();
}

// The example of RFC 8439 (2.5.2): under a given key, the digest is Poly1305.
TEST(FileDigest, IsPoly1305) {
    const auto hex = [](const FileDigest::Value& value) {
        std::string text;
        for (std::uint8_t byte : value) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
        return text;
    };
    const FileDigest::Key key{0x85, 0xd6, 0xbe, 0x78, 0x57, 0x55, 0x6d, 0x33, 0x7f, 0x44, 0x52,
                              0xfe, 0x42, 0xd5, 0x06, 0xa8, 0x01, 0x03, 0x80, 0x8a, 0xfb, 0x0d,
                              0xb2, 0xfd, 0x4a, 0xbf, 0xf6, 0xaf, 0x41, 0x49, 0xf5, 0x1b};
    const std::string message = "Cryptographic Forum Research Group";
    FileDigest digest(key);
    digest.add({reinterpret_cast<const std::uint8_t*>(message.data()), message.size()});
    EXPECT_EQ(hex(digest.value()), "a8061dc1305136c6c22b8baf0c0127a9");
}

// Every digest of a run is under the same key, which is not the zero key a
// key left unset would be.
TEST(FileDigest, EveryDigestOfARunIsUnderOneKey) {
    const std::vector<std::uint8_t> bytes = some_bytes(100);
    EXPECT_EQ(digest_in_pieces(bytes, 100), digest_in_pieces(bytes, 100));
    FileDigest under_zero_key(FileDigest::Key{});
    under_zero_key.add(bytes);
    EXPECT_NE(digest_in_pieces(bytes, 100), under_zero_key.value());
}

TEST(FileDigest, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
    const std::vector<std::uint8_t> bytes = some_bytes(1000);
    const FileDigest::Value whole = digest_in_pieces(bytes, bytes.size());
    for (const std::size_t piece : {1, 7, 31, 32, 33, 64, 999})
        EXPECT_EQ(digest_in_pieces(bytes, piece), whole) << piece;
}

// One byte changed anywhere (in a whole block, in the tail, first or last),
// two words swapped, or a zero byte added: each gives another digest.
TEST(FileDigest, AnyChangeChangesIt) {
    const std::vector<std::uint8_t> bytes = some_bytes(1000);
    const FileDigest::Value original = digest_in_pieces(bytes, 100);
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{31}, std::size_t{500}, std::size_t{990}, std::size_t{999}}) {
        std::vector<std::uint8_t> changed = bytes;
        changed[at] ^= 1;
        EXPECT_NE(digest_in_pieces(changed, 100), original) << at;
    }
    std::vector<std::uint8_t> swapped = bytes;
    std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 32);
    EXPECT_NE(digest_in_pieces(swapped, 100), original);
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_NE(digest_in_pieces(longer, 100), original);
}

}  // namespace
}  // namespace cobble
