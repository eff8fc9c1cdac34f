#include "canvas/display_frame.h"

#include <utility>

#include "pixels/picture.h"

namespace cobble {

DisplayFrame::DisplayFrame(ColourCube cube) : cube_(std::move(cube)) {}

const std::uint32_t* DisplayFrame::convert(const std::uint32_t* frame, Size size, const Rect& area) {
    if (size != size_) {
        shown_ = allocate_words(std::size_t(size.width) * std::size_t(size.height));
        size_ = size;
    }
    const Rect r = intersection(area, {0, 0, size.width, size.height});
    for (int y = r.top; y < r.top + r.height; ++y) {
        const std::size_t start = std::size_t(y) * std::size_t(size.width) + std::size_t(r.left);
        cube_.convert_argb(frame + start, shown_.get() + start, std::size_t(r.width));
    }
    return shown_.get();
}

}  // namespace cobble
