/*
 * Pixels are filled in through a PictureWriter, which checks the memory budget before it
 * allocates, and then moved into a Picture, which gives them a new serial. A writer can instead
 * take over the buffer of a picture of the same size, if no other picture shares it.
 */
#include "picture/picture.h"

#include <atomic>
#include <cstring>
#include <string>

#include "picture/memory_budget.h"

namespace cobble {

namespace {

std::atomic<std::uint64_t> last_serial{0};

}  // namespace

bool operator==(const PixelBytes& a, const PixelBytes& b) {
    // Shared pixels are equal without being read, and two empty pictures are settled before
    // memcmp, which must not be given a null pointer.
    return a.size_ == b.size_ && (a.shares(b) || a.size_ == 0 || std::memcmp(a.data(), b.data(), a.size_) == 0);
}

PictureWriter::PictureWriter(int width_, int height_) : width(width_), height(height_) {
    check_memory(size(), "a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
    // The bytes start uninitialised, so whoever fills the writer has to write each of them.
    bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size());
}

PictureWriter::PictureWriter(int width_, int height_, Picture& recycled) : width(width_), height(height_) {
    // Pixels no other picture holds can change without anyone seeing it;
    // they were allocated writable, as every picture's are.
    if (recycled.width == width && recycled.height == height && recycled.rgba.bytes_.use_count() == 1) {
        bytes_ = std::const_pointer_cast<std::uint8_t[]>(std::move(recycled.rgba.bytes_));
        recycled = Picture();
        recycled_ = true;
        return;
    }
    check_memory(size(), "a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
    bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size());
}

Picture::Picture(PictureWriter&& written) : width(written.width), height(written.height) {
    rgba.size_ = written.size();
    rgba.bytes_ = std::move(written.bytes_);
    // The atomic increment keeps serials distinct across threads; the first is 1.
    rgba.serial_ = ++last_serial;
}

}  // namespace cobble
