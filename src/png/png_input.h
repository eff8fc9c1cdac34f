#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "pixels/file_digest.h"

namespace cobble {

// The bytes of a PNG file, taken from its start to its end in pieces: a file
// in memory hands out pieces of itself, and a file on disk is read a piece
// at a time into one small buffer, so that it is never held whole.
class PngInput {
public:
    virtual ~PngInput() = default;

    // The next of the file's bytes, at least one and at most `most` of them
    // unless the file ends: readable until the next call.
    virtual std::span<const std::uint8_t> take(std::size_t most) = 0;

    // The bytes left to take, at most; the largest value when it is not known.
    virtual std::uint64_t left_at_most() const = 0;
};

class PngMemoryInput final : public PngInput {
public:
    explicit PngMemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::span<const std::uint8_t> take(std::size_t most) override;
    std::uint64_t left_at_most() const override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

// Also makes the digest of every byte it reads.
class PngFileInput final : public PngInput {
public:
    // `file` is open at its start and outlives this; `stated_size` is the
    // size the file system gives, or 0; `name` names it in messages.
    PngFileInput(std::FILE* file, std::uint64_t stated_size, std::string_view name);

    std::span<const std::uint8_t> take(std::size_t most) override;
    std::uint64_t left_at_most() const override;

    // Reads the rest of the file, and gives the digest of all of it.
    FileDigest::Value digest();

private:
    void refill();

    std::FILE* file_;
    std::uint64_t stated_size_;
    std::string name_;
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::uint64_t read_ = 0;
    bool ended_ = false;
    FileDigest digest_;
};

}  // namespace cobble
