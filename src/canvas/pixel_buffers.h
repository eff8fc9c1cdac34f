#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cobble {

// Pixel memory for display pictures, kept when a picture is no longer shown
// and handed to the next picture that fits: the first touch of fresh pages
// costs more than drawing into them. A buffer holds what its picture shows,
// rounded up to a size class (four a doubling, so at most a quarter more), and
// a free buffer serves any picture of its class or of the class below, so
// repeated redraws of a part whose size changes a little touch no fresh
// memory, while a small picture takes a small buffer.
class PixelBuffers : public std::enable_shared_from_this<PixelBuffers> {
public:
    // A buffer on loan: back to its pool when dropped, however that happens.
    // It holds a reference to the pool, so that a buffer that outlives the
    // canvas still has somewhere to go back to.
    //
    // Buffers of 2 MiB and more lie in huge pages (allocate_words()): a pile of
    // canvas-sized pictures holds gigabytes at two device pixels per canvas
    // pixel, and in 4 KiB pages that is half a million page-table entries.
    // Under a hypervisor that shadows page tables, they made every wake of a
    // thread of the program cost about a millisecond more per 2 GiB held,
    // charged to the thread that woke: the X event thread, at every event.
    struct Buffer {
        std::shared_ptr<std::uint32_t[]> pixels;  // allocate_words()
        std::size_t capacity = 0;
        std::shared_ptr<PixelBuffers> pool;
    };
    struct GiveBack {
        void operator()(Buffer* loaned) const;
    };
    using Loan = std::unique_ptr<Buffer, GiveBack>;

    // The capacity of a buffer made for `count` pixels: at least 1024, and
    // above that the least multiple of a quarter of the power of two below
    // `count` that holds it.
    static std::size_t size_class(std::size_t count);

    // A buffer of at least `count` pixels: the smallest free one of its size
    // class or the next, else a new one of its size class. Throws when the
    // memory does not fit the budget (memory_budget.h), naming the count, and
    // std::bad_alloc when it cannot be had all the same.
    Loan take(std::size_t count);

    // How many buffers wait to be reused.
    std::size_t free_count() const { return free_.size(); }

private:
    // The free buffers kept, the most recently freed last: enough for the
    // pictures of a redraw or two, each with the one it replaces.
    static constexpr std::size_t kept = 4;
    std::vector<std::unique_ptr<Buffer>> free_;
};

}  // namespace cobble
