#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace cobble {

// Maps the pages of a block of fresh memory on a thread of its own while one
// writer fills the block from its start.
//
// On some virtual machines the host takes back the memory a guest has freed,
// and the first write to such a page costs many times what any later write
// does: a photo decoded at launch, into memory no process has used for a few
// seconds, then spends most of its time waiting for pages. With the pages
// mapped on a second thread, that wait overlaps the decoding instead of
// adding to it.
//
// The thread maps the block's huge pages from its end backwards, one at a
// time, and stops where it meets the writer, so that no page is asked for by
// both. It only asks the kernel to map the pages; it never writes to them,
// so the writer's bytes are safe whatever the order. Blocks below
// ahead_min_bytes, and systems that cannot map pages ahead, are left to the
// writer alone.
class PagesAhead {
public:
    // Blocks smaller than this gain less than a thread costs.
    static constexpr std::size_t ahead_min_bytes = std::size_t{8} << 20;

    // `block` stays mapped until this is destroyed.
    PagesAhead(std::uint8_t* block, std::size_t bytes);
    // Stops the thread and waits for it.
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // The writer has written the block's first `bytes`.
    void written(std::size_t bytes) { written_.store(bytes, std::memory_order_relaxed); }

private:
    void take_pages(std::uint8_t* block, std::size_t bytes, const std::stop_token& stop) const;

    std::atomic<std::size_t> written_{0};
    std::jthread thread_;
};

}  // namespace cobble
