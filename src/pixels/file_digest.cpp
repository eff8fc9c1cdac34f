#include "pixels/file_digest.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace cobble {

namespace {

struct ContextFree {
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

void check(int result) {
    if (result != 1) throw std::runtime_error("the digest of a file failed");
}

// From the system's generator: OpenSSL's own would first take milliseconds
// to set itself up, at start-up. Process-wide: one key for the run, so that a
// digest any reader makes is known again by every other.
const FileDigest::Key& run_key() {
    static const FileDigest::Key key = [] {
        FileDigest::Key drawn;
        std::size_t got = 0;
        while (got < drawn.size()) {
            const ssize_t more = getrandom(drawn.data() + got, drawn.size() - got, 0);
            if (more < 0 && errno != EINTR) {
                throw std::runtime_error(std::string("the key for files' digests: ") + std::strerror(errno));
            }
            if (more > 0) got += std::size_t(more);
        }
        return drawn;
    }();
    return key;
}

// Process-wide: the algorithm, fetched once for the run; it holds no digest's state.
EVP_MAC* poly1305() {
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "POLY1305", nullptr);
    if (!mac) check(0);
    return mac;
}

}  // namespace

FileDigest::FileDigest() : FileDigest(run_key()) {}

FileDigest::FileDigest(const Key& key) : context_(EVP_MAC_CTX_new(poly1305())) {
    if (!context_) throw std::bad_alloc();
    std::unique_ptr<EVP_MAC_CTX, ContextFree> owned(context_);
    check(EVP_MAC_init(context_, key.data(), key.size(), nullptr));
    // From here the digest owns the context.
    static_cast<void>(owned.release());
}

FileDigest::~FileDigest() { EVP_MAC_CTX_free(context_); }

void FileDigest::add(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) check(EVP_MAC_update(context_, bytes.data(), bytes.size()));
}

FileDigest::Value FileDigest::value() const {
    // Finished on a copy, so that more bytes can still be added.
    const std::unique_ptr<EVP_MAC_CTX, ContextFree> last(EVP_MAC_CTX_dup(context_));
    if (!last) throw std::bad_alloc();
    Value value;
    std::size_t size = 0;
    check(EVP_MAC_final(last.get(), value.data(), &size, value.size()));
    if (size != value.size()) check(0);
    return value;
}

}  // namespace cobble
