#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cobble {

// Pixel memory for display pictures, kept when a picture is no longer shown
// and handed to the next picture that fits: the first touch of fresh pages
// costs more than drawing into them. A redraw draws only what the canvas
// shows, so every buffer is made at least as large as the canvas at the
// screen's resolution, and any of them serves any redraw whatever its size:
// repeated redraws of a part whose size keeps changing touch no fresh memory.
class PixelBuffers : public std::enable_shared_from_this<PixelBuffers> {
public:
    // A buffer on loan: back to its pool when dropped, however that happens.
    // It holds a reference to the pool, so that a buffer that outlives the
    // canvas still has somewhere to go back to.
    struct Buffer {
        std::unique_ptr<std::uint32_t[]> pixels;
        std::size_t capacity = 0;
        std::shared_ptr<PixelBuffers> pool;
    };
    struct GiveBack {
        void operator()(Buffer* buffer) const;
    };
    using Loan = std::unique_ptr<Buffer, GiveBack>;

    // A buffer of at least `count` pixels: a free one when one fits and is
    // not much larger, else a new one of at least `least` pixels. Throws
    // when the memory does not fit the budget (memory_budget.h), naming the
    // count, and std::bad_alloc when it cannot be had all the same.
    Loan take(std::size_t count, std::size_t least);

    // How many buffers wait to be reused.
    std::size_t free_count() const { return free_.size(); }

private:
    static constexpr std::size_t kept = 2;
    std::vector<std::unique_ptr<Buffer>> free_;
};

}  // namespace cobble
