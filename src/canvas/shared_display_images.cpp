#include "canvas/shared_display_images.h"

#include <algorithm>

#include "pixels/next_serial.h"

namespace cobble {

namespace {

// Whether `a` and `b` name windows of one picture.
bool same_whole(SharedDisplayImages::Key a, const SharedDisplayImages::Key& b) {
    a.shown = b.shown;
    return a == b;
}

}  // namespace

DisplayImage SharedDisplayImages::find_or_make(const Key& key,
                                               const std::function<DisplayImage(std::uint64_t whole)>& make) {
    // Forget the pictures no item shows any more, so that the list stays as
    // long as the pictures shown.
    std::erase_if(known_, [](const auto& entry) { return entry.second.expired(); });
    std::uint64_t whole = 0;
    for (const auto& [known, pixels] : known_) {
        if (!same_whole(known, key)) continue;
        if (std::shared_ptr<const DisplayImage::Pixels> shown = pixels.lock()) {
            if (known == key) return DisplayImage(std::move(shown));
            whole = shown->whole;
        }
    }
    DisplayImage made = make(whole != 0 ? whole : next_serial());
    known_.emplace_back(key, made.pixels());
    return made;
}

}  // namespace cobble
