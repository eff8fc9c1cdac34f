#include "pixels/pages_ahead.h"

#include <sys/mman.h>

#include "pixels/picture.h"

namespace cobble {

PagesAhead::PagesAhead(std::uint8_t* block, std::size_t bytes) {
    if (bytes < ahead_min_bytes) return;
    thread_ = std::jthread([this, block, bytes](const std::stop_token& stop) { take_pages(block, bytes, stop); });
}

PagesAhead::~PagesAhead() = default;

void PagesAhead::take_pages(std::uint8_t* block, std::size_t bytes, const std::stop_token& stop) const {
    // Whole huge pages only, as offsets into the block: madvise() wants
    // page-aligned addresses, and the writer takes the ragged ends. The
    // block is larger than a huge page (ahead_min_bytes), so `low` lies
    // inside it.
    const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(block) % huge_page_bytes;
    const std::size_t low = misaligned == 0 ? 0 : huge_page_bytes - misaligned;
    std::size_t high = low + (bytes - low) / huge_page_bytes * huge_page_bytes;
    while (high >= low + huge_page_bytes && !stop.stop_requested()) {
        const std::size_t page = high - huge_page_bytes;
        // A page away from the writer, which may be inside the next page
        // down already.
        if (page < written_.load(std::memory_order_relaxed) + huge_page_bytes) return;
        // Kernels before Linux 5.14 refuse the advice: the writer then takes
        // every page itself.
        if (madvise(block + page, huge_page_bytes, MADV_POPULATE_WRITE) != 0) return;
        high = page;
    }
}

}  // namespace cobble
