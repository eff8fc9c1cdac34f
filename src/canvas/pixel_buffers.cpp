#include "canvas/pixel_buffers.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

namespace cobble {

PixelBuffers::Loan PixelBuffers::take(std::size_t count) {
    const std::size_t size = std::max(count, least_);
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if ((*it)->capacity >= count && (*it)->capacity <= 2 * size + 4096) {
            Loan loan((*it).release());
            free_.erase(it);
            loan->pool = shared_from_this();
            return loan;
        }
    }
    auto buffer = std::make_unique<Buffer>();
    buffer->pixels.reset(new (std::nothrow) std::uint32_t[size]);
    if (!buffer->pixels)
        throw std::runtime_error("cannot allocate " + std::to_string(size) + " pixels for a display picture");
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
