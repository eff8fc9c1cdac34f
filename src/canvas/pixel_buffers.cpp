#include "canvas/pixel_buffers.h"

#include <bit>
#include <string>

#include "pixels/memory_budget.h"
#include "pixels/picture.h"

namespace cobble {

std::size_t PixelBuffers::size_class(std::size_t count) {
    constexpr std::size_t least = 1024;
    if (count <= least) return least;
    const std::size_t step = (std::size_t{1} << (std::bit_width(count - 1) - 1)) / 4;
    return (count + step - 1) / step * step;
}

PixelBuffers::Loan PixelBuffers::take(std::size_t count) {
    const std::size_t size = size_class(count);
    // The next class up is at most a quarter larger again.
    const std::size_t largest = size_class(size + 1);
    auto best = free_.end();
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        const std::size_t capacity = (*it)->capacity;
        if (capacity >= size && capacity <= largest && (best == free_.end() || capacity < (*best)->capacity)) best = it;
    }
    if (best != free_.end()) {
        Loan loan(best->release());
        free_.erase(best);
        loan->pool = shared_from_this();
        return loan;
    }
    check_memory(size * 4, "a display picture of " + std::to_string(count) + " pixels");
    auto buffer = std::make_unique<Buffer>();
    // A failure is std::bad_alloc, which the action running names.
    buffer->pixels = allocate_words(size);
    buffer->capacity = size;
    buffer->pool = shared_from_this();
    return Loan(buffer.release());
}

void PixelBuffers::GiveBack::operator()(Buffer* loaned) const {
    std::unique_ptr<Buffer> buffer(loaned);
    const std::shared_ptr<PixelBuffers> pool = std::move(buffer->pool);
    pool->free_.push_back(std::move(buffer));
    // The most recently freed are the likeliest to fit the next redraw.
    if (pool->free_.size() > kept) pool->free_.erase(pool->free_.begin());
}

}  // namespace cobble
