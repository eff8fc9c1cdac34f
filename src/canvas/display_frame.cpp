#include "canvas/display_frame.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "pixels/converted_rows.h"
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

// A layer that reaches into the rectangle being converted, and its pixels
// converted, or null.
struct Reaching {
    const Layer* layer;
    const std::uint32_t* converted;
};

// Row `y` of `r` in `out` (of the frame's layout), converted: first from
// the converted background and layers, bottom first, then through the cube
// from `frame` wherever a layer was blended over another or is not
// converted. `state` holds a word a pixel (converted_rows.h).
void convert_row(const ColourCube& cube, const std::uint32_t* frame, std::uint32_t* out, int frame_width, const Rect& r,
                 int y, std::uint32_t background, std::span<const Reaching> layers, std::uint32_t* state) {
    const std::ptrdiff_t row = std::ptrdiff_t(y) * frame_width + r.left;
    std::fill_n(out + row, r.width, background);
    std::fill_n(state, r.width, 0u);
    for (const Reaching& reaching : layers) {
        const Rect& place = reaching.layer->place;
        if (y < place.top || y >= place.top + place.height) continue;
        const int from = std::max(r.left, place.left), to = std::min(r.left + r.width, place.left + place.width);
        if (from >= to) continue;
        const std::ptrdiff_t x = from - place.left, at = from - r.left;
        const std::uint32_t* over = reaching.layer->pixels + (y - place.top) * reaching.layer->stride + x;
        if (reaching.converted) {
            take_converted_rows(over, reaching.converted + std::ptrdiff_t(y - place.top) * place.width + x,
                                out + row + at, state + at, std::size_t(to - from));
        } else {
            mark_coloured_rows(over, state + at, std::size_t(to - from));
        }
    }
    // Of the states only kBlended has a byte 0xFF, and all four are.
    const std::uint32_t* end = state + r.width;
    for (const std::uint32_t* run = state; run != end;) {
        const void* byte = std::memchr(run, 0xFF, std::size_t(end - run) * 4);
        if (!byte) break;
        run = state + (static_cast<const std::uint8_t*>(byte) - reinterpret_cast<const std::uint8_t*>(state)) / 4;
        const std::uint32_t* past = std::find_if(run, end, [](std::uint32_t s) { return s != kBlended; });
        const std::ptrdiff_t at = row + (run - state);
        cube.convert_argb(frame + at, out + at, std::size_t(past - run));
        run = past;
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

const std::uint32_t* DisplayFrame::convert(const std::uint32_t* frame, Size size, const Rect& area,
                                           std::uint32_t background, std::span<const Layer> layers) {
    if (size != size_) {
        shown_ = allocate_words(std::size_t(size.width) * std::size_t(size.height));
        size_ = size;
        stale_.assign(1, Rect{0, 0, size.width, size.height});
    }
    const Rect painted = intersection(area, {0, 0, size.width, size.height});
    std::vector<Rect> left, now;
    Rect reach;
    for (const Rect& stale : stale_) {
        subtract(stale, painted, left);
        const Rect r = intersection(stale, painted);
        if (r.empty()) continue;
        now.push_back(r);
        reach = bounding(reach, r);
    }
    layers_.keep(layers, reach, background, cube_);
    std::uint32_t converted_background = 0;
    cube_.convert_argb(&background, &converted_background, 1);
    for (const Rect& r : now) {
        std::vector<Reaching> reaching;
        for (const Layer& layer : layers) {
            if (!intersection(layer.place, r).empty()) reaching.push_back({&layer, layers_.of(layer)});
        }
        const std::int64_t work = std::int64_t{r.width} * r.height * std::int64_t(4 + reaching.size());
        split_rows(r.height, work, [&](int, int begin, int end) {
            std::vector<std::uint32_t> state(std::size_t(r.width));
            for (int y = r.top + begin; y < r.top + end; ++y) {
                convert_row(cube_, frame, shown_.get(), size.width, r, y, converted_background, reaching, state.data());
            }
        });
    }
    stale_ = std::move(left);
    return shown_.get();
}

}  // namespace cobble
