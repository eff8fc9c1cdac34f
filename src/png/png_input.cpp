#include "png/png_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "png/png_chunks.h"

namespace cobble {

namespace {

// Small enough to stay in the cache between the read and the inflate that
// takes it, large enough that a read costs little beside its copy.
constexpr std::size_t piece_bytes = std::size_t{256} << 10;

}  // namespace

std::span<const std::uint8_t> PngMemoryInput::take(std::size_t most) {
    const std::span<const std::uint8_t> piece = bytes_.first(std::min(most, bytes_.size()));
    bytes_ = bytes_.subspan(piece.size());
    return piece;
}

PngFileInput::PngFileInput(std::FILE* file, std::uint64_t stated_size, std::string_view name)
    : file_(file),
      stated_size_(stated_size),
      name_(name),
      // A small file takes a buffer of its size, one byte more telling
      // whether it ends there.
      size_(stated_size != 0 && stated_size < piece_bytes ? std::size_t(stated_size) + 1 : piece_bytes),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(size_)) {}

void PngFileInput::refill() {
    at_ = 0;
    end_ = std::fread(buffer_.get(), 1, size_, file_);
    if (std::ferror(file_)) png_fail(name_, std::string("cannot read: ") + std::strerror(errno));
    ended_ = end_ < size_;
    read_ += end_;
    digest_.add({buffer_.get(), end_});
}

std::span<const std::uint8_t> PngFileInput::take(std::size_t most) {
    if (at_ == end_ && !ended_) refill();
    const std::size_t bytes = std::min(most, end_ - at_);
    const std::span<const std::uint8_t> piece(buffer_.get() + at_, bytes);
    at_ += bytes;
    return piece;
}

std::uint64_t PngFileInput::left_at_most() const {
    // A file may grow while it is read, past what it stated.
    const std::uint64_t taken = read_ - (end_ - at_);
    return stated_size_ > taken ? stated_size_ - taken : std::numeric_limits<std::uint64_t>::max();
}

FileDigest::Value PngFileInput::digest() {
    while (!ended_) refill();
    return digest_.value();
}

}  // namespace cobble
