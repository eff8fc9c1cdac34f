#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "png/png_chunks.h"
#include "png/png_inflate.h"

namespace cobble {

// The scanlines of a picture that is not interlaced, inflated on a thread of
// their own a few batches ahead of the thread that takes them, so that a
// large file inflates on one core while the other unfilters and expands.
// Memory stays a few batches of scanlines, whatever the picture's size.
class InflateAhead {
public:
    // `walk`, at the start of the picture data, outlives this and is not
    // used by others until finish() returns. The picture's scanlines are
    // each `line_bytes` long, their filter byte included.
    InflateAhead(PngWalk& walk, std::size_t line_bytes);
    // Stops the thread, also while it still inflates.
    ~InflateAhead();
    InflateAhead(const InflateAhead&) = delete;
    InflateAhead& operator=(const InflateAhead&) = delete;

    // The next scanline, readable with unfilter_padding bytes after it until
    // the next call. Rethrows the inflating thread's error once the
    // scanlines before it are taken.
    const std::uint8_t* next(std::size_t bytes);

    // Waits for the thread's check that the stream ends with the picture,
    // and rethrows its error.
    void finish();

private:
    struct Batch {
        std::uint8_t* bytes = nullptr;
        std::uint32_t lines = 0;
        bool full = false;
    };

    void inflate_all();
    // Waits until `batch` is full or the thread has failed before it.
    void wait_for(const Batch& batch);

    PngInflate inflate_;
    const std::size_t line_bytes_;
    const std::uint32_t lines_;
    const std::uint32_t batch_lines_;
    // The batches' bytes, in one block.
    std::shared_ptr<std::uint8_t[]> memory_;
    std::array<Batch, 4> batches_;
    std::size_t taking_ = 0;   // the batch next() takes from
    std::uint32_t taken_ = 0;  // scanlines taken from it
    bool started_ = false;     // whether next() holds batches_[taking_]

    std::mutex mutex_;
    std::condition_variable changed_;
    std::exception_ptr error_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cobble
