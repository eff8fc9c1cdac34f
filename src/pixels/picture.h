#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "pixels/file_digest.h"
#include "pixels/geometry.h"

namespace cobble {

class PictureWriter;

// The size of a huge page.
inline constexpr std::size_t huge_page_bytes = std::size_t{2} << 20;

// `bytes` of fresh memory, not cleared, for large buffers that are written
// whole (pictures, display pictures). From huge_page_bytes on, each whole
// 2 MiB of them lies in a huge page where the system offers them: their first
// writes then fault once every 2 MiB instead of every 4 KiB, which is most of
// the time a decoder spends storing a fresh picture, and the process maps
// gigabytes of them in few page-table entries.
std::shared_ptr<std::uint8_t[]> allocate_bytes(std::size_t bytes);

// allocate_bytes() for `count` 32-bit words: pixel buffers that are written
// before they are read.
std::shared_ptr<std::uint32_t[]> allocate_words(std::size_t count);

// The bytes of a picture, never changed once written. Copies share them, so a
// part, its copies and the parts on the deletion history hold one buffer for
// the same pixels.
class PixelBytes {
public:
    PixelBytes() = default;

    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size_; }

    // Whether both hold the very same buffer, not just equal bytes.
    bool shares(const PixelBytes& other) const { return bytes_ == other.bytes_; }
    // Whether no other picture holds these bytes: a PictureWriter then
    // writes into them and takes no fresh memory.
    bool alone() const { return bytes_.use_count() == 1; }

    // Names these bytes: every picture written gets a number of its own,
    // which its copies share, also when it was written into the recycled
    // buffer of an earlier one. 0 for no bytes.
    std::uint64_t serial() const { return serial_; }

    // The digest of the file these bytes were decoded from, or null: a file
    // that still has this digest decodes to these bytes. Setting it changes
    // no byte, and no other picture that shares them.
    const FileDigest::Value* file_digest() const { return file_ ? &*file_ : nullptr; }
    void set_file_digest(const FileDigest::Value& digest) { file_ = digest; }

    friend bool operator==(const PixelBytes& a, const PixelBytes& b);

private:
    friend struct Picture;
    friend class PictureWriter;

    std::shared_ptr<const std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    std::uint64_t serial_ = 0;
    std::optional<FileDigest::Value> file_;
};

// An RGBA picture: `width` x `height` pixels of four 8-bit channels R, G, B, A
// in row-major order, straight (not premultiplied) alpha. A value that cannot
// change: copies share its pixels, and a new look is a new picture, written
// through a PictureWriter.
struct Picture {
    int width = 0;
    int height = 0;
    PixelBytes rgba;  // width * height * 4 bytes

    Picture() = default;
    // Takes the pixels `written` holds; the writer is left empty.
    Picture(PictureWriter&& written);

    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }

    friend bool operator==(const Picture&, const Picture&) = default;
};

// A picture being written: `width` x `height` pixels of fresh memory, not
// cleared, since whoever makes a picture writes every pixel of it. It has one
// owner until it becomes a Picture. Allocations of pictures are checked
// against the memory budget first (memory_budget.h).
class PictureWriter {
public:
    PictureWriter(int width, int height);
    // The same, but in the pixels of `recycled` when it alone holds them and
    // they are of this size: a new look of a part then takes no fresh
    // memory. `recycled` is left empty when its pixels are taken, and as it
    // was otherwise.
    PictureWriter(int width, int height, Picture& recycled);

    // Whether the pixels are those of the picture given to recycle.
    bool recycled() const { return recycled_; }

    std::uint8_t* data() { return bytes_.get(); }
    std::size_t size() const { return std::size_t(width) * std::size_t(height) * 4; }
    std::uint8_t* pixel(int x, int y) {
        return bytes_.get() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }

    const int width;
    const int height;

private:
    friend struct Picture;
    std::shared_ptr<std::uint8_t[]> bytes_;
    bool recycled_ = false;
};

// A whole-pixel rectangle: columns left .. left + width - 1, rows top .. top + height - 1.
// Four 8-bit values (r, g, b, a).
struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace cobble
