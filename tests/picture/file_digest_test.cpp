/*
 * Checks FileDigest against known SHA-256 results, then checks that only the bytes matter and not
 * how they are cut up. Most tests go through one helper that feeds a buffer to add() in pieces and
 * then asks for value(). The later tests compare such digests with each other, so they rest on the
 * first one for the algorithm itself.
 */
#include "picture/file_digest.h"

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

// The last piece is cut to what remains: 1000 bytes in sevens are 142 full pieces and one of 6.
// `piece` must not be zero, or the loop would never advance.
FileDigest::Value digest_in_pieces(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
    FileDigest digest;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        digest.add({bytes.data() + at, std::min(piece, bytes.size() - at)});
    return digest.value();
}

// The standard's own examples: the digest is SHA-256.
TEST(FileDigest, IsSha256) {
    const auto hex = [](const FileDigest::Value& value) {
        std::string text;
        // High four bits first, as digests are usually written.
        for (std::uint8_t byte : value) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
        return text;
    };
    // Nothing is added, so this is the digest of an empty message.
    FileDigest empty;
    EXPECT_EQ(hex(empty.value()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string abc = "abc";
    FileDigest digest;
    digest.add({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()});
    EXPECT_EQ(hex(digest.value()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(FileDigest, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
    const std::vector<std::uint8_t> bytes = some_bytes(1000);
    const FileDigest::Value whole = digest_in_pieces(bytes, bytes.size());
    // SHA-256 works on blocks of 64 bytes: 64 fits them exactly, while 7, 31 and 33 leave pieces
    // lying across block borders.
    for (const std::size_t piece : {1, 7, 31, 32, 33, 64, 999})
        EXPECT_EQ(digest_in_pieces(bytes, piece), whole) << piece;
}

// One byte changed anywhere (in a whole block, in the tail, first or last),
// two words swapped, or a zero byte added: each gives another digest.
TEST(FileDigest, AnyChangeChangesIt) {
    const std::vector<std::uint8_t> bytes = some_bytes(1000);
    const FileDigest::Value original = digest_in_pieces(bytes, 100);
    // The whole blocks end at byte 960, so 990 and 999 lie in the tail.
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{31}, std::size_t{500}, std::size_t{990}, std::size_t{999}}) {
        std::vector<std::uint8_t> changed = bytes;
        changed[at] ^= 1;
        EXPECT_NE(digest_in_pieces(changed, 100), original) << at;
    }
    std::vector<std::uint8_t> swapped = bytes;
    // The two words do differ: each byte of the second is 96 more, modulo 256, than its partner (7
    // and 103 for the first pair).
    std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 32);
    EXPECT_NE(digest_in_pieces(swapped, 100), original);
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_NE(digest_in_pieces(longer, 100), original);
}

}  // namespace
}  // namespace cobble
