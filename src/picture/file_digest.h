#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace cobble {

// A 256-bit digest of a file's bytes, to tell whether a file read again
// still holds what it held, without decoding it again. Not cryptographic:
// files are not made on purpose to collide here, and any other change to a
// file changes its digest but for a chance of about 2^-256. The bytes may be
// added in pieces of any size; the digest is that of all of them in order.
class FileDigest {
public:
    using Value = std::array<std::uint64_t, 5>;

    void add(std::span<const std::uint8_t> bytes);

    // The digest of everything added so far.
    Value value() const;

private:
    void add_block(const std::uint8_t* block);

    static constexpr std::size_t block_bytes = 32;
    std::array<std::uint64_t, 4> lanes_{0x243f6a8885a308d3, 0x13198a2e03707344, 0xa4093822299f31d0,
                                        0x082efa98ec4e6c89};
    std::array<std::uint8_t, block_bytes> pending_{};
    std::size_t pending_size_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace cobble
