/*
 * Keeps a converted copy of the canvas for the display and redoes only what is both stale and
 * asked for. changed() records stale rectangles; convert() takes those within its area, first
 * brings the converted kept composite (kept_) up to date beneath them, then puts the layers above
 * over it into shown_. Colours come from ConvertedLayers where a layer's own conversion holds; the
 * other pixels are blended unconverted and sent through the cube. The compositor's kept composite
 * must already match the same layers and `below`, as convert() reads it without updating it.
 */
#include "canvas/display_frame.h"

#include <algorithm>
#include <utility>

#include "pixels/blend_rows.h"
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
    // Bands above and below take the full width, the sides only the height of the common part, so
    // the pieces never overlap. Cutting {4, 4, 2, 2} from {0, 0, 10, 10} leaves two of 10 x 4 and
    // two of 4 x 2: 96 pixels.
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

// Adds `area` to the rectangles of `stale`, which stay apart.
void add_stale(std::vector<Rect>& stale, const Rect& area) {
    if (area.empty()) return;
    std::vector<Rect> apart;
    // The old rectangles lose what `area` covers before it is added whole, so no pixel is listed,
    // and later converted, twice.
    for (const Rect& r : stale) subtract(r, area, apart);
    apart.push_back(area);
    if (apart.size() > kMostStale) {
        Rect all;
        for (const Rect& r : apart) all = bounding(all, r);
        apart.assign(1, all);
    }
    stale = std::move(apart);
}

// Takes out of `stale` what lies in `area`, which it returns as rectangles.
std::vector<Rect> take_stale(std::vector<Rect>& stale, const Rect& area) {
    // What lies outside stays stale for a later call: of {0, 0, 100, 100}, an area of the top 40
    // rows takes those and leaves 60.
    std::vector<Rect> left, taken;
    for (const Rect& r : stale) {
        subtract(r, area, left);
        const Rect common = intersection(r, area);
        if (!common.empty()) taken.push_back(common);
    }
    stale = std::move(left);
    return taken;
}

// The layers that reach into `r`.
std::vector<const Layer*> reaching(std::span<const Layer> layers, const Rect& r) {
    // The order, bottom first, is kept, as covering and blending depend on it. The pointers are
    // into `layers`, which must outlive them.
    std::vector<const Layer*> out;
    for (const Layer& layer : layers) {
        if (!intersection(layer.place, r).empty()) out.push_back(&layer);
    }
    return out;
}

// Calls body(layer, from, to) for each of `layers` that covers pixels
// from .. to of row `y` (canvas pixels) within `left` .. `right`.
template <typename Body>
void each_span(std::span<const Layer* const> layers, int y, int left, int right, Body&& body) {
    for (const Layer* layer : layers) {
        const Rect& place = layer->place;
        if (y < place.top || y >= place.top + place.height) continue;
        const int from = std::max(left, place.left), to = std::min(right, place.left + place.width);
        if (from < to) body(*layer, from, to);
    }
}

// Covers `out`, pixels left .. right of row `y`, with the conversions of
// `layers` in order.
void cover(const ConvertedLayers& converted, std::span<const Layer* const> layers, int y, int left, int right,
           std::uint32_t* out) {
    each_span(layers, y, left, right, [&](const Layer& layer, int from, int to) {
        const std::uint32_t* row = converted.row(layer, y - layer.place.top);
        cover_converted_rows(row + (from - layer.place.left), out + (from - left), std::size_t(to - from));
    });
}

// Calls body(from, to) for each run of words of `row`, `count` long, whose
// alpha is 0.
template <typename Body>
void each_unconverted(const std::uint32_t* row, std::size_t count, Body&& body) {
    std::size_t at = 0;
    while (at < count) {
        // For alphas 0, 0, 255, 0 the runs are 0 .. 2 and 3 .. 4.
        const std::size_t from = at + find_alpha_zero(row + at, count - at, true);
        if (from == count) return;
        const std::size_t to = from + find_alpha_zero(row + from, count - from, false);
        body(from, to);
        at = to;
    }
}

}  // namespace

DisplayFrame::DisplayFrame(ColourCube cube) : cube_(std::move(cube)) {}

// Only notes the area; clipping to the canvas and the work wait for convert().
void DisplayFrame::changed(const Rect& area) { add_stale(stale_, area); }

void DisplayFrame::convert_kept(const std::uint32_t* kept, std::span<const Layer> layers, std::span<const Rect> areas) {
    // Has to come first: cover() reads the rows that this fills.
    layers_.convert(layers, areas);
    for (const Rect& r : areas) {
        const std::vector<const Layer*> over = reaching(layers, r);
        const std::int64_t work = std::int64_t{r.width} * r.height * std::int64_t(4 + over.size());
        split_rows(r.height, work, [&](int, int begin, int end) {
            for (int y = r.top + begin; y < r.top + end; ++y) {
                const std::ptrdiff_t at = std::ptrdiff_t(y) * size_.width + r.left;
                std::uint32_t* out = kept_.get() + at;
                // Each row starts as plain background, is covered by the layers' conversions, and
                // where that leaves alpha 0 takes the compositor's blended pixel through the cube.
                std::fill_n(out, r.width, converted_background_);
                cover(layers_, over, y, r.left, r.left + r.width, out);
                each_unconverted(out, std::size_t(r.width), [&](std::size_t from, std::size_t to) {
                    cube_.convert_argb(kept + at + from, out + from, to - from);
                });
                // Comes last, when each word of the row has its final colour.
                mark_background_rows(kept + at, background_, out, std::size_t(r.width));
            }
        });
    }
}

// The short way for a row that at most one of `layers` crosses. On false the caller must make the
// whole row of `r` anew, as part of it may have been written.
bool DisplayFrame::compose_alone(std::span<const Layer* const> layers, int y, const Rect& r, std::ptrdiff_t at) {
    const Layer* alone = nullptr;
    for (const Layer* layer : layers) {
        if (y < layer->place.top || y >= layer->place.top + layer->place.height) continue;
        if (alone) return false;
        alone = layer;
    }
    const std::uint32_t* under = kept_.get() + at;
    std::uint32_t* out = shown_.get() + at;
    if (!alone) {
        opaque_rows(under, out, std::size_t(r.width));
        return true;
    }
    // Never empty: the layers given reach into `r`, and this one covers row `y`.
    const int from = std::max(r.left, alone->place.left),
              to = std::min(r.left + r.width, alone->place.left + alone->place.width);
    const std::uint32_t* row = layers_.row(*alone, y - alone->place.top) + (from - alone->place.left);
    // Tried before the sides are copied, so that a row that fails costs no more than this.
    if (compose_converted_rows(row, under + (from - r.left), out + (from - r.left), std::size_t(to - from)) != 0)
        return false;
    opaque_rows(under, out, std::size_t(from - r.left));
    opaque_rows(under + (to - r.left), out + (to - r.left), std::size_t(r.left + r.width - to));
    return true;
}

const std::uint32_t* DisplayFrame::convert(const Compositor& compositor, const Rect& area,
                                           std::span<const Layer> layers, std::size_t below) {
    const Size size = compositor.size();
    const Rect canvas{0, 0, size.width, size.height};
    if (size != size_ || compositor.background() != background_) {
        const std::size_t count = std::size_t(size.width) * std::size_t(size.height);
        // Both go before either is allocated anew, so old and new are not held together.
        shown_.reset();
        kept_.reset();
        shown_ = allocate_words(count);
        kept_ = allocate_words(count);
        size_ = size;
        background_ = compositor.background();
        cube_.convert_argb(&background_, &converted_background_, 1);
        // The fresh memory holds no picture yet, so all of both copies must be made.
        stale_.assign(1, canvas);
        kept_stale_.assign(1, canvas);
        kept_layers_.clear();
    }
    const std::span<const Layer> kept = layers.first(std::min(below, layers.size()));
    const std::span<const Layer> above = layers.subspan(kept.size());
    // If `below` goes from 2 to 3 with the layers unchanged, the third layer's place becomes stale
    // here. Only the kept copy learns of it: shown_ relies on changed() being called for what
    // looks different.
    add_stale(kept_stale_, intersection(changed_area(kept_layers_, kept), canvas));
    kept_layers_ = unheld(kept);
    // Takes all the layers at once, kept and above, since it lets go of the conversions of those
    // it is not given; the convert() calls below look up what it sets up.
    layers_.keep(layers, background_, cube_);

    const std::vector<Rect> now = take_stale(stale_, intersection(area, canvas));
    // Only the stale kept pixels beneath what is redone now are converted; the others wait in
    // kept_stale_ until an area needs them.
    std::vector<Rect> kept_now;
    for (const Rect& r : now) {
        for (const Rect& piece : take_stale(kept_stale_, r)) kept_now.push_back(piece);
    }
    // Before the loop below, which builds its rows on kept_.
    convert_kept(compositor.kept(), kept, kept_now);

    layers_.convert(above, now);
    for (const Rect& r : now) {
        const std::vector<const Layer*> over = reaching(above, r);
        const std::int64_t work = std::int64_t{r.width} * r.height * std::int64_t(2 + over.size());
        split_rows(r.height, work, [&](int, int begin, int end) {
            // Scratch rows for each band, as bands may run at once. The kept row is copied because
            // it must stay without the layers above for the next call.
            std::vector<std::uint32_t> row(std::size_t(r.width)), blended(std::size_t(r.width));
            for (int y = r.top + begin; y < r.top + end; ++y) {
                const std::ptrdiff_t at = std::ptrdiff_t(y) * size.width + r.left;
                if (compose_alone(over, y, r, at)) continue;
                std::copy_n(kept_.get() + at, r.width, row.data());
                cover(layers_, over, y, r.left, r.left + r.width, row.data());
                std::uint32_t* out = shown_.get() + at;
                // 0 means that no pixel of the row is left to blend.
                if (opaque_rows(row.data(), out, row.size()) == 0) continue;
                each_unconverted(row.data(), row.size(), [&](std::size_t from, std::size_t to) {
                    const int left = r.left + int(from), right = r.left + int(to);
                    std::uint32_t* mixed = blended.data() + from;
                    // The conversions do not hold for these pixels, so the unconverted composite
                    // is taken, the layers above are blended over it in order, and only the result
                    // goes through the cube, over what opaque_rows() wrote.
                    std::copy_n(compositor.kept() + at + from, to - from, mixed);
                    each_span(over, y, left, right, [&](const Layer& layer, int x, int x_end) {
                        blend_over_rows(layer.pixels + (y - layer.place.top) * layer.stride + (x - layer.place.left),
                                        mixed + (x - left), std::size_t(x_end - x));
                    });
                    cube_.convert_argb(mixed, out + from, to - from);
                });
            }
        });
    }
    // The memory stays this object's and is replaced when the size or background changes. Stale
    // parts outside `area` still hold what they held before.
    return shown_.get();
}

}  // namespace cobble
