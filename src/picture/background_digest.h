#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "picture/file_digest.h"

namespace cobble {

// The digest of a file's bytes (file_digest.h), worked out on a thread of its
// own that runs only when a core would otherwise be idle, so that whoever
// read the file need not wait for it: at start-up the digests of the parts'
// files are made once the first frame is shown. The bytes are held until the
// digest is made.
//
// Asking for the value waits for it; the waiting thread then leaves its core
// to the digest.
class BackgroundDigest {
public:
    BackgroundDigest(std::shared_ptr<const std::uint8_t[]> bytes, std::size_t size);
    // Stops a digest not yet made, and waits for its thread.
    ~BackgroundDigest();
    BackgroundDigest(const BackgroundDigest&) = delete;
    BackgroundDigest& operator=(const BackgroundDigest&) = delete;

    // The digest of all the bytes; rethrows what making it threw.
    const FileDigest::Value& value() const;

private:
    void make();

    std::shared_ptr<const std::uint8_t[]> bytes_;
    std::size_t size_;
    mutable std::mutex mutex_;
    mutable std::condition_variable made_;
    std::atomic<bool> stopping_ = false;
    std::optional<FileDigest::Value> value_;
    std::exception_ptr error_;
    // Last, so that the thread starts once the rest is made.
    std::thread thread_;
};

}  // namespace cobble
