/*
 * Digests a block of bytes on a thread of its own while the owner goes on. make() publishes a
 * value or an error under mutex_, and value() blocks until one of them is there. Destruction asks
 * the thread to stop and joins it, which waits for at most the piece in hand.
 */
#include "picture/background_digest.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <utility>

namespace cobble {

namespace {

// Between pieces the thread looks whether the digest is still wanted.
constexpr std::size_t piece_bytes = std::size_t{1} << 20;

// Only advice: a thread left at the normal priority makes the same digest.
void run_only_when_idle() {
    sched_param none{};
    static_cast<void>(pthread_setschedparam(pthread_self(), SCHED_IDLE, &none));
}

}  // namespace

BackgroundDigest::BackgroundDigest(std::shared_ptr<const std::uint8_t[]> bytes, std::size_t size)
    : bytes_(std::move(bytes)), size_(size), thread_([this] { make(); }) {}

BackgroundDigest::~BackgroundDigest() {
    stopping_ = true;
    thread_.join();
}

void BackgroundDigest::make() {
    run_only_when_idle();
    std::optional<FileDigest::Value> value;
    std::exception_ptr error;
    try {
        FileDigest digest;
        for (std::size_t at = 0; at < size_; at += piece_bytes) {
            if (stopping_) return;
            digest.add({bytes_.get() + at, std::min(piece_bytes, size_ - at)});
        }
        value = digest.value();
    } catch (...) {
        error = std::current_exception();
    }
    // Drops this object's share of the bytes as soon as they are digested, rather than when the
    // object goes.
    bytes_.reset();
    {
        const std::lock_guard lock(mutex_);
        value_ = value;
        error_ = error;
    }
    made_.notify_all();
}

const FileDigest::Value& BackgroundDigest::value() const {
    std::unique_lock lock(mutex_);
    // The predicate returns at once when the result came before the call.
    made_.wait(lock, [&] { return value_ || error_; });
    if (error_) std::rethrow_exception(error_);
    return *value_;
}

}  // namespace cobble
