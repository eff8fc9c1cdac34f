#pragma once

#include <array>
#include <cstdint>
#include <span>

struct evp_mac_ctx_st;

namespace cobble {

// The digest of a file's bytes, to tell whether a file read again still
// holds what it held, without decoding it again: a Poly1305 authenticator
// under a key drawn at random once a run. Two different files get the same
// digest with a chance below 2^-76 even at a gigabyte each, whoever chose
// them: the key never leaves the process, nor does any digest, so no one can
// learn of it what would help to choose them. It costs an eighth of SHA-256,
// so a file is digested as it is read. The bytes may be added in pieces of
// any size; the digest is that of all of them in order.
class FileDigest {
public:
    using Value = std::array<std::uint8_t, 16>;
    using Key = std::array<std::uint8_t, 32>;

    // Under the run's key.
    FileDigest();
    explicit FileDigest(const Key& key);
    ~FileDigest();
    FileDigest(const FileDigest&) = delete;
    FileDigest& operator=(const FileDigest&) = delete;

    void add(std::span<const std::uint8_t> bytes);

    // The digest of everything added so far.
    Value value() const;

private:
    evp_mac_ctx_st* context_;
};

}  // namespace cobble
