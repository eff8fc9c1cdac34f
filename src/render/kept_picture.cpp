#include "render/kept_picture.h"

#include <algorithm>

#include "pixels/memory_budget.h"

namespace cobble {

bool KeptPicture::holds(const Picture& source, const Look& look, Size target, const Rect& needed) const {
    return serial_ != 0 && serial_ == source.rgba.serial() && source_ == Size{source.width, source.height} &&
           target_ == target && within(needed, window_) && look_ == look;
}

Rect KeptPicture::window_for(Size target, const Rect& needed) {
    if (std::int64_t{target.width} * target.height <= whole_target_pixels) return {0, 0, target.width, target.height};
    const int left = std::max(0, needed.left - margin);
    const int top = std::max(0, needed.top - margin);
    const int right = std::min(target.width, needed.left + needed.width + margin);
    const int bottom = std::min(target.height, needed.top + needed.height + margin);
    return {left, top, right - left, bottom - top};
}

bool KeptPicture::worth_making(const Picture& source, const Look& look, Size target, const Rect& window,
                               std::int64_t read) {
    const Ask ask{source.rgba.serial(), {source.width, source.height}, look, target};
    const bool again = asked_ == ask;
    asked_ = ask;
    return again || double(window.width) * window.height <= made_at_once * double(read);
}

std::uint32_t* KeptPicture::start(const Picture& source, const Look& look, Size target, const Rect& window) {
    serial_ = 0;
    const std::size_t words = std::size_t(window.width) * std::size_t(window.height);
    if (words > capacity_) {
        // The old pixels go first, so that they and the new ones are never
        // held at once.
        release();
        if (!memory_fits(words * 4)) return nullptr;
        pixels_ = allocate_words(words);
        capacity_ = words;
    }
    source_ = {source.width, source.height};
    look_ = look;
    target_ = target;
    window_ = window;
    pending_ = source.rgba.serial();
    return pixels_.get();
}

void KeptPicture::done() { serial_ = pending_; }

void KeptPicture::release() {
    serial_ = 0;
    pixels_.reset();
    capacity_ = 0;
}

}  // namespace cobble
