/*
 * Decides whether a redraw can reuse resampled pixels, and manages the one buffer they live in. A
 * miss in holds() leads through window_for() and worth_making() to start(), whose memory the
 * caller fills before done() makes it count as kept.
 */
#include "render/kept_picture.h"

#include <algorithm>

#include "pixels/memory_budget.h"

namespace cobble {

KeptPicture::Made KeptPicture::made_of(const Picture& source, const Look& look, Size target) {
    return {source.rgba.serial(), {source.width, source.height}, look, target};
}

bool KeptPicture::holds(const Picture& source, const Look& look, Size target, const Rect& needed) const {
    // release() leaves window_ as it was, so the serial test is what rejects a stale window.
    return kept_.serial != 0 && kept_ == made_of(source, look, target) && within(needed, window_);
}

Rect KeptPicture::window_for(Size target, const Rect& needed) {
    if (std::int64_t{target.width} * target.height <= whole_target_pixels) return {0, 0, target.width, target.height};
    // Clamped to the target: left 100, width 500 in a target 4000 wide gives columns 0 to 856.
    const int left = std::max(0, needed.left - margin);
    const int top = std::max(0, needed.top - margin);
    const int right = std::min(target.width, needed.left + needed.width + margin);
    const int bottom = std::min(target.height, needed.top + needed.height + margin);
    return {left, top, right - left, bottom - top};
}

bool KeptPicture::worth_making(const Picture& source, const Look& look, Size target, const Rect& window,
                               std::int64_t read) {
    const Made ask = made_of(source, look, target);
    // Compared before asked_ is overwritten, or every ask would look repeated.
    const bool again = asked_ == ask;
    asked_ = ask;
    return again || double(window.width) * window.height <= made_at_once * double(read);
}

std::uint32_t* KeptPicture::start(const Picture& source, const Look& look, Size target, const Rect& window) {
    // Cleared before any pixel is overwritten, so holds() stays false until done().
    kept_ = {};
    const std::size_t words = std::size_t(window.width) * std::size_t(window.height);
    // A smaller window reuses the buffer, and capacity_ keeps its full size.
    if (words > capacity_) {
        // The old pixels go first, so that they and the new ones are never
        // held at once.
        release();
        if (!memory_fits(words * 4)) return nullptr;
        pixels_ = allocate_words(words);
        capacity_ = words;
    }
    window_ = window;
    pending_ = made_of(source, look, target);
    return pixels_.get();
}

void KeptPicture::done() { kept_ = pending_; }

void KeptPicture::release() {
    kept_ = {};
    pixels_.reset();
    capacity_ = 0;
}

}  // namespace cobble
