#include "png/inflate_ahead.h"

#include <algorithm>
#include <cstring>

#include "pixels/picture.h"

#include "png/unfilter_rows.h"

namespace cobble {

namespace {

// About this much a batch: large enough that handing one over costs nothing
// beside inflating it, small enough to stay in the cache.
constexpr std::size_t batch_bytes = std::size_t{256} << 10;

}  // namespace

InflateAhead::InflateAhead(PngWalk& walk, std::size_t line_bytes)
    : inflate_(walk),
      line_bytes_(line_bytes),
      lines_(walk.chunks().header.height),
      batch_lines_(std::uint32_t(std::max<std::size_t>(1, batch_bytes / line_bytes))) {
    // Not cleared: the inflated scanlines fill each batch before it is read,
    // and the padding after the last of them is cleared as they come. At
    // 2 MiB it takes one huge page (picture.h), cheaper to touch first than
    // the small pages of a smaller block.
    const std::size_t each = std::size_t(batch_lines_) * line_bytes_ + unfilter_padding;
    memory_ = allocate_bytes(std::max(batches_.size() * each, huge_page_bytes));
    for (std::size_t i = 0; i < batches_.size(); ++i) batches_[i].bytes = memory_.get() + i * each;
    thread_ = std::thread([this] { inflate_all(); });
}

InflateAhead::~InflateAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void InflateAhead::inflate_all() {
    try {
        for (std::uint32_t line = 0, index = 0; line < lines_; line += batch_lines_, ++index) {
            Batch& batch = batches_[index % batches_.size()];
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !batch.full || stopping_; });
                if (stopping_) return;
            }
            const std::uint32_t lines = std::min(batch_lines_, lines_ - line);
            const std::size_t bytes = std::size_t(lines) * line_bytes_;
            inflate_.read({batch.bytes, bytes});
            std::memset(batch.bytes + bytes, 0, unfilter_padding);
            {
                const std::lock_guard lock(mutex_);
                batch.lines = lines;
                batch.full = true;
            }
            changed_.notify_all();
        }
        inflate_.finish();
    } catch (...) {
        const std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    changed_.notify_all();
}

void InflateAhead::wait_for(const Batch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return batch.full || error_; });
    if (!batch.full) std::rethrow_exception(error_);
}

const std::uint8_t* InflateAhead::next(std::size_t) {
    if (!started_) {
        wait_for(batches_[taking_]);
        started_ = true;
    } else if (taken_ == batches_[taking_].lines) {
        {
            const std::lock_guard lock(mutex_);
            batches_[taking_].full = false;
        }
        changed_.notify_all();
        taking_ = (taking_ + 1) % batches_.size();
        taken_ = 0;
        wait_for(batches_[taking_]);
    }
    return batches_[taking_].bytes + std::size_t(taken_++) * line_bytes_;
}

void InflateAhead::finish() {
    thread_.join();
    if (error_) std::rethrow_exception(error_);
}

}  // namespace cobble
