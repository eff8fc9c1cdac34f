#include "canvas/shared_display_images.h"

#include <algorithm>

namespace cobble {

DisplayImage SharedDisplayImages::find_or_make(const Key& key, const std::function<DisplayImage()>& make) {
    // Forget the pictures no item shows any more, so that the list stays as
    // long as the pictures shown.
    std::erase_if(known_, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [known, pixels] : known_)
        if (known == key)
            if (std::shared_ptr<const DisplayImage::Pixels> shown = pixels.lock())
                return DisplayImage(std::move(shown));
    DisplayImage made = make();
    known_.emplace_back(key, made.pixels());
    return made;
}

}  // namespace cobble
