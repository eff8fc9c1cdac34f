#include "picture/file_digest.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace cobble {

namespace {

// Odd, so that each multiplication is a one-to-one map of the lane: a word
// that differs always leaves the lane different after its step.
constexpr std::array<std::uint64_t, 4> factors{0x9e3779b97f4a7c15, 0xc2b2ae3d27d4eb4f, 0x165667b19e3779f9,
                                               0xd6e8feb86659fd93};

}  // namespace

void FileDigest::add_block(const std::uint8_t* block) {
    for (std::size_t lane = 0; lane < lanes_.size(); ++lane) {
        std::uint64_t word;
        std::memcpy(&word, block + lane * 8, 8);
        lanes_[lane] = std::rotl(lanes_[lane] ^ word, 27) * factors[lane];
    }
}

void FileDigest::add(std::span<const std::uint8_t> bytes) {
    length_ += bytes.size();
    if (pending_size_ > 0) {
        const std::size_t taken = std::min(bytes.size(), block_bytes - pending_size_);
        std::memcpy(pending_.data() + pending_size_, bytes.data(), taken);
        pending_size_ += taken;
        bytes = bytes.subspan(taken);
        if (pending_size_ < block_bytes) return;
        add_block(pending_.data());
        pending_size_ = 0;
    }
    while (bytes.size() >= block_bytes) {
        add_block(bytes.data());
        bytes = bytes.subspan(block_bytes);
    }
    std::memcpy(pending_.data(), bytes.data(), bytes.size());
    pending_size_ = bytes.size();
}

FileDigest::Value FileDigest::value() const {
    FileDigest last = *this;
    std::array<std::uint8_t, block_bytes> tail{};
    std::memcpy(tail.data(), pending_.data(), pending_size_);
    last.add_block(tail.data());
    return {last.lanes_[0], last.lanes_[1], last.lanes_[2], last.lanes_[3], length_};
}

}  // namespace cobble
