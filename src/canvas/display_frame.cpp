#include "canvas/display_frame.h"

#include <utility>

#include "pixels/picture.h"
#include "pixels/worker_pool.h"

namespace cobble {

namespace {

// So many stale rectangles are kept apart at most; more become their
// bounding box, which converts a few pixels more than needed.
constexpr std::size_t kMostStale = 16;

// `from` less `cut`: up to four rectangles, appended to `out`.
void subtract(const Rect& from, const Rect& cut, std::vector<Rect>& out) {
    const Rect common = intersection(from, cut);
    if (common.empty()) {
        out.push_back(from);
        return;
    }
    const int from_bottom = from.top + from.height, common_bottom = common.top + common.height;
    const Rect pieces[] = {
        {from.left, from.top, from.width, common.top - from.top},
        {from.left, common_bottom, from.width, from_bottom - common_bottom},
        {from.left, common.top, common.left - from.left, common.height},
        {common.left + common.width, common.top, from.left + from.width - common.left - common.width, common.height},
    };
    for (const Rect& piece : pieces) {
        if (!piece.empty()) out.push_back(piece);
    }
}

}  // namespace

DisplayFrame::DisplayFrame(ColourCube cube) : cube_(std::move(cube)) {}

void DisplayFrame::changed(const Rect& area) {
    if (area.empty()) return;
    std::vector<Rect> apart;
    for (const Rect& r : stale_) subtract(r, area, apart);
    apart.push_back(area);
    if (apart.size() > kMostStale) {
        Rect all;
        for (const Rect& r : apart) all = bounding(all, r);
        apart.assign(1, all);
    }
    stale_ = std::move(apart);
}

const std::uint32_t* DisplayFrame::convert(const std::uint32_t* frame, Size size, const Rect& area) {
    if (size != size_) {
        shown_ = allocate_words(std::size_t(size.width) * std::size_t(size.height));
        size_ = size;
        stale_.assign(1, Rect{0, 0, size.width, size.height});
    }
    const Rect painted = intersection(area, {0, 0, size.width, size.height});
    std::vector<Rect> left;
    for (const Rect& stale : stale_) {
        const Rect r = intersection(stale, painted);
        subtract(stale, painted, left);
        if (r.empty()) continue;
        split_rows(r.height, std::int64_t{r.width} * r.height * 16, [&](int, int begin, int end) {
            for (int y = r.top + begin; y < r.top + end; ++y) {
                const std::size_t start = std::size_t(y) * std::size_t(size.width) + std::size_t(r.left);
                cube_.convert_argb(frame + start, shown_.get() + start, std::size_t(r.width));
            }
        });
    }
    stale_ = std::move(left);
    return shown_.get();
}

}  // namespace cobble
