#include "pixels/picture.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "pixels/memory_budget.h"
#include "pixels/next_serial.h"

namespace cobble {

std::shared_ptr<std::uint8_t[]> allocate_bytes(std::size_t bytes) {
    if (bytes < huge_page_bytes) return std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    // Aligned, so that each whole 2 MiB of it can be one huge page; the
    // kernel leaves the rest, under 2 MiB, in small pages, so it takes no
    // more memory than asked for.
    void* pixels = nullptr;
    if (posix_memalign(&pixels, huge_page_bytes, bytes) != 0) throw std::bad_alloc();
    // Only advice: without huge pages the memory is as good.
    madvise(pixels, bytes, MADV_HUGEPAGE);
    return std::shared_ptr<std::uint8_t[]>(static_cast<std::uint8_t*>(pixels), [](std::uint8_t* p) { std::free(p); });
}

std::shared_ptr<std::uint32_t[]> allocate_words(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / 4) throw std::bad_alloc();
    std::shared_ptr<std::uint8_t[]> bytes = allocate_bytes(count * 4);
    // Both allocations are aligned for any word.
    auto* words = reinterpret_cast<std::uint32_t*>(bytes.get());
    return std::shared_ptr<std::uint32_t[]>(std::move(bytes), words);
}

bool operator==(const PixelBytes& a, const PixelBytes& b) {
    return a.size_ == b.size_ && (a.shares(b) || a.size_ == 0 || std::memcmp(a.data(), b.data(), a.size_) == 0);
}

PictureWriter::PictureWriter(int width_, int height_) : width(width_), height(height_) {
    check_memory(size(), "a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
    bytes_ = allocate_bytes(size());
}

PictureWriter::PictureWriter(int width_, int height_, Picture& recycled) : width(width_), height(height_) {
    // Pixels no other picture holds can change without anyone seeing it;
    // they were allocated writable, as every picture's are.
    if (recycled.width == width && recycled.height == height && recycled.rgba.alone()) {
        bytes_ = std::const_pointer_cast<std::uint8_t[]>(std::move(recycled.rgba.bytes_));
        recycled = Picture();
        recycled_ = true;
        return;
    }
    check_memory(size(), "a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
    bytes_ = allocate_bytes(size());
}

Picture::Picture(PictureWriter&& written) : width(written.width), height(written.height) {
    rgba.size_ = written.size();
    rgba.bytes_ = std::move(written.bytes_);
    rgba.serial_ = next_serial();
}

}  // namespace cobble
