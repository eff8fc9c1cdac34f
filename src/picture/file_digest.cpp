/*
 * Computes a keyed Poly1305 digest through OpenSSL's EVP_MAC interface: the constructor keys a
 * context, add() feeds it and value() finishes a duplicate. Default-constructed digests share one
 * random key for the life of the process, so their values compare within one run but not between
 * runs.
 */
#include "picture/file_digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace cobble {

namespace {

struct ContextFree {
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

// These OpenSSL calls return 1 for success; any other result becomes an exception.
void check(int result) {
    if (result != 1) throw std::runtime_error("the digest of a file failed");
}

// The static is initialised once even when threads race here; if drawing the key throws, the next
// call tries again.
const FileDigest::Key& run_key() {
    static const FileDigest::Key key = [] {
        FileDigest::Key drawn;
        check(RAND_bytes(drawn.data(), int(drawn.size())));
        return drawn;
    }();
    return key;
}

EVP_MAC* poly1305() {
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "POLY1305", nullptr);
    if (!mac) check(0);
    return mac;
}

}  // namespace

FileDigest::FileDigest() : FileDigest(run_key()) {}

FileDigest::FileDigest(const Key& key) : context_(EVP_MAC_CTX_new(poly1305())) {
    if (!context_) throw std::bad_alloc();
    // A throwing constructor does not run the destructor, so this guard frees the context if the
    // keying fails.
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
