#pragma once

#include <array>
#include <cstdint>
#include <span>

struct evp_md_ctx_st;

namespace cobble {

// The SHA-256 digest of a file's bytes, to tell whether a file read again
// still holds what it held, without decoding it again: two files with the
// same digest hold the same bytes, as far as anyone knows how to tell them
// apart. The bytes may be added in pieces of any size; the digest is that of
// all of them in order.
class FileDigest {
public:
    using Value = std::array<std::uint8_t, 32>;

    FileDigest();
    ~FileDigest();
    FileDigest(const FileDigest&) = delete;
    FileDigest& operator=(const FileDigest&) = delete;

    void add(std::span<const std::uint8_t> bytes);

    // The digest of everything added so far.
    Value value() const;

private:
    evp_md_ctx_st* context_;
};

}  // namespace cobble
