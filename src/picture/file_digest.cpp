#include "picture/file_digest.h"

#include <openssl/evp.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace cobble {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

void check(int result) {
    if (result != 1) throw std::runtime_error("the SHA-256 digest of a file failed");
}

}  // namespace

FileDigest::FileDigest() : context_(EVP_MD_CTX_new()) {
    if (!context_) throw std::bad_alloc();
    std::unique_ptr<EVP_MD_CTX, ContextFree> owned(context_);
    check(EVP_DigestInit_ex(context_, EVP_sha256(), nullptr));
    // From here the digest owns the context.
    static_cast<void>(owned.release());
}

FileDigest::~FileDigest() { EVP_MD_CTX_free(context_); }

void FileDigest::add(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) check(EVP_DigestUpdate(context_, bytes.data(), bytes.size()));
}

FileDigest::Value FileDigest::value() const {
    // Finished on a copy, so that more bytes can still be added.
    const std::unique_ptr<EVP_MD_CTX, ContextFree> last(EVP_MD_CTX_new());
    if (!last) throw std::bad_alloc();
    check(EVP_MD_CTX_copy_ex(last.get(), context_));
    Value value;
    unsigned int size = 0;
    check(EVP_DigestFinal_ex(last.get(), value.data(), &size));
    if (size != value.size()) check(0);
    return value;
}

}  // namespace cobble
