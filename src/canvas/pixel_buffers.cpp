#include "canvas/pixel_buffers.h"

#include <algorithm>
#include <string>

#include "picture/memory_budget.h"

namespace cobble {

PixelBuffers::Loan PixelBuffers::take(std::size_t count, std::size_t least) {
    const std::size_t size = std::max(count, least);
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if ((*it)->capacity >= count && (*it)->capacity <= 2 * size + 4096) {
            Loan loan((*it).release());
            free_.erase(it);
            loan->pool = shared_from_this();
            return loan;
        }
    }
    check_memory(size * 4, "a display picture of " + std::to_string(size) + " pixels");
    auto buffer = std::make_unique<Buffer>();
    // A failure is std::bad_alloc, which the action running names.
    buffer->pixels.reset(new std::uint32_t[size]);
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
