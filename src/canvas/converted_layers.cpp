/*
 * Caches the converted pixels of layers and tracks, row by row, which columns are done. keep() has
 * to run first: it settles whether a layer's words live under its whole or its serial, drops
 * entries no longer shown and sets up those that are new or have to move. convert() then fills in
 * the missing columns of the rows asked for, and row() points into the result; both find the entry
 * through conversion(). Memory passes from dropped entries to new ones through a single spare
 * buffer.
 */
#include "canvas/converted_layers.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "pixels/blend_rows.h"
#include "pixels/picture.h"
#include "pixels/worker_pool.h"

namespace cobble {

namespace {

// The pixels `layer` holds, in its whole's.
Rect held(const Layer& layer) { return {layer.held_left, layer.held_top, layer.place.width, layer.place.height}; }

std::int64_t area(const Rect& r) { return r.empty() ? 0 : std::int64_t{r.width} * r.height; }

// Where the windows of one whole shown lie: their bounds, and their pixels
// counted each; the whole.
struct Spread {
    Rect bounds;
    // Two windows of 100 x 100 count 20000 pixels, so bounds of 300 x 100 are close (30000 <=
    // 40000) and bounds of 500 x 100 are not.
    std::int64_t pixels = 0;
    Rect whole;
    // Whether a window of the bounds stays within the layers' size.
    bool close() const { return area(bounds) <= 2 * pixels; }
};

// `count` pixels of a layer over `background`, through `cube`, into `out`,
// each word with its pixel's alpha.
void convert_over(const std::uint32_t* pixels, std::uint32_t* out, std::size_t count, std::uint32_t background,
                  const ColourCube& cube) {
    // The blend works in place, so `out` must hold the background first; it must not overlap
    // `pixels`, whose alphas are read again at the end.
    std::fill_n(out, count, background);
    blend_over_rows(pixels, out, count);
    cube.convert_argb(out, out, count);
    // The colour is that of the finished blend, not scaled by the alpha put beside it; the alpha
    // only tells later steps how far the layer covers.
    for (std::size_t i = 0; i < count; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (pixels[i] & 0xFF000000u);
}

// convert_over() for runs of pixels, the short ones gathered so that a
// column that came into view goes through the cube in one call, not in one
// for each of its pixels.
class Batch {
public:
    Batch(std::uint32_t background, const ColourCube& cube) : background_(background), cube_(cube) {}

    void add(const std::uint32_t* pixels, std::uint32_t* out, int count) {
        if (count >= kLongRun) {
            convert_over(pixels, out, std::size_t(count), background_, cube_);
            return;
        }
        // A gathered run is shorter than kLongRun, so it fits once the batch is empty. With 1900
        // pixels held, a run of 200 would make 2100, over 2048, and flushes first.
        if (size_ + count > kSize) flush();
        std::copy_n(pixels, count, pixels_.begin() + size_);
        // Only the destination is noted here; the words reach it in flush(), so `out` must stay
        // valid until then and the last add() needs a flush() after it.
        runs_.push_back({out, count});
        size_ += count;
    }

    // Converts what was gathered into its places.
    void flush() {
        convert_over(pixels_.data(), words_.data(), std::size_t(size_), background_, cube_);
        const std::uint32_t* from = words_.data();
        for (const Run& run : runs_) {
            std::copy_n(from, run.count, run.out);
            from += run.count;
        }
        runs_.clear();
        size_ = 0;
    }

private:
    static constexpr int kSize = 2048;
    static constexpr int kLongRun = 256;
    struct Run {
        std::uint32_t* out;
        int count;
    };
    std::uint32_t background_;
    const ColourCube& cube_;
    std::array<std::uint32_t, kSize> pixels_{}, words_{};
    std::vector<Run> runs_;
    int size_ = 0;
};

}  // namespace

ConvertedLayers::Converted& ConvertedLayers::conversion(const Layer& layer) const {
    // keep() leaves in wholes_ only the wholes stored in their own place, so a miss here means the
    // layer went by its serial. at() throws for a layer that was not kept.
    if (layer.whole != 0) {
        const auto it = wholes_.find(layer.whole);
        if (it != wholes_.end()) return *it->second;
    }
    return *serials_.at(layer.serial);
}

void ConvertedLayers::keep(std::span<const Layer> layers, std::uint32_t background, const ColourCube& cube) {
    cube_ = &cube;
    if (background != background_) {
        // The background is blended into each converted word, so none of them holds for another
        // one.
        serials_.clear();
        wholes_.clear();
        background_ = background;
    }
    std::unordered_map<std::uint64_t, Spread> spreads;
    for (const Layer& layer : layers) {
        if (layer.whole == 0) continue;
        Spread& spread = spreads[layer.whole];
        spread.bounds = bounding(spread.bounds, held(layer));
        spread.pixels += area(held(layer));
        spread.whole = {0, 0, layer.whole_size.width, layer.whole_size.height};
    }
    // Whether the conversions of `whole` are kept in its own place.
    const auto stored = [&](std::uint64_t whole) {
        const auto it = spreads.find(whole);
        return it != spreads.end() && it->second.close();
    };
    // Layers without a whole are never in `spreads`, so they land here along with the windows
    // shown too far apart.
    std::unordered_set<std::uint64_t> serials;
    for (const Layer& layer : layers)
        if (!stored(layer.whole)) serials.insert(layer.serial);
    // What goes first, so that what comes takes its memory.
    const auto gone = [&](Converted& converted) {
        // Runs only for entries about to be erased, as the && in the calls below guards it, and
        // saves their words before the erase frees them.
        give_back(std::move(converted));
        return true;
    };
    std::erase_if(serials_, [&](auto& entry) { return !serials.contains(entry.first) && gone(*entry.second); });
    std::erase_if(wholes_, [&](auto& entry) { return !stored(entry.first) && gone(*entry.second); });
    for (const auto& [whole, spread] : spreads) {
        if (!spread.close()) continue;
        std::unique_ptr<Converted>& kept = wholes_[whole];
        if (kept && within(spread.bounds, kept->window)) continue;
        // Bounds of 100 x 100 at (0, 0) in a whole of 300 x 300 grow to -64 .. 164 each way and
        // are clipped to 0 .. 164, so the bounds can move 64 pixels right or down before the
        // window is remade.
        const Rect& b = spread.bounds;
        const Rect window =
            intersection({b.left - margin, b.top - margin, b.width + 2 * margin, b.height + 2 * margin}, spread.whole);
        kept = std::make_unique<Converted>(remade(window, kept ? std::move(*kept) : Converted{}));
        kept->of_whole = true;
    }
    for (const Layer& layer : layers) {
        if (stored(layer.whole)) continue;
        std::unique_ptr<Converted>& kept = serials_[layer.serial];
        // An entry already there stays as it is, with its converted columns.
        if (!kept) kept = std::make_unique<Converted>(remade({0, 0, layer.place.width, layer.place.height}, {}));
    }
}

ConvertedLayers::Converted ConvertedLayers::remade(const Rect& window, Converted&& old) {
    Converted made;
    made.window = window;
    std::tie(made.words, made.capacity) = take_words(std::size_t(area(window)));
    // from = to = 0 marks a row with nothing converted. The words themselves are not cleared, so
    // these spans alone tell which of them mean anything.
    made.from.assign(std::size_t(window.height), 0);
    made.to.assign(std::size_t(window.height), 0);
    if (!old.words) return made;
    const Rect common = intersection(window, old.window);
    split_rows(common.height, area(common) * 2, [&](int, int begin, int end) {
        for (int y = common.top + begin; y < common.top + end; ++y) {
            const std::size_t was = std::size_t(y - old.window.top), now = std::size_t(y - window.top);
            // Spans count from their window's left edge, so they go through the whole's columns to
            // the new window. With the old window at 0, a span of 10 .. 90 and a new window at 30,
            // columns 30 .. 90 are copied and noted as 0 .. 60.
            const int from = std::max(old.window.left + old.from[was], common.left),
                      to = std::min(old.window.left + old.to[was], common.left + common.width);
            if (from >= to) continue;
            std::copy_n(old.words.get() + std::ptrdiff_t(was) * old.window.width + (from - old.window.left), to - from,
                        made.words.get() + std::ptrdiff_t(now) * window.width + (from - window.left));
            made.from[now] = from - window.left;
            made.to[now] = to - window.left;
        }
    });
    // Only after the copy, since this moves the old words away.
    give_back(std::move(old));
    return made;
}

std::pair<std::shared_ptr<std::uint32_t[]>, std::size_t> ConvertedLayers::take_words(std::size_t count) {
    // The spare serves if it is large enough but not over about twice the need: for 1000 words,
    // one of 1000 to 2001. Its true capacity is returned, so that give_back() later compares real
    // sizes.
    if (spare_ && spare_capacity_ >= count && spare_capacity_ / 2 <= count)
        return {std::exchange(spare_, nullptr), spare_capacity_};
    return {allocate_words(count), count};
}

void ConvertedLayers::give_back(Converted&& converted) {
    if (!converted.words || (spare_ && converted.capacity <= spare_capacity_)) return;
    spare_ = std::move(converted.words);
    spare_capacity_ = converted.capacity;
}

void ConvertedLayers::convert(std::span<const Layer> layers, std::span<const Rect> areas) {
    for (const Layer& layer : layers) {
        Converted& converted = conversion(layer);
        // The range starts out empty, top below bottom, and grows to take in each area, so rows
        // between two areas are converted too. Rows are done at the layer's full width, however
        // narrow the area.
        int top = layer.place.height, bottom = 0;
        for (const Rect& r : areas) {
            const Rect common = intersection(layer.place, r);
            if (common.empty()) continue;
            top = std::min(top, common.top - layer.place.top);
            bottom = std::max(bottom, common.top + common.height - layer.place.top);
        }
        // The layer's pixel (0, 0) lies at (left, top_row) of the window;
        // its rows span columns left .. right there.
        const int left = converted.of_whole ? layer.held_left - converted.window.left : 0;
        // For a window of a whole, held_left 100 with the kept window at 36 gives left = 64. An
        // entry of a serial starts at the layer's own corner.
        const int top_row = converted.of_whole ? layer.held_top - converted.window.top : 0;
        const int right = left + layer.place.width;
        // Spans that merely touch are not apart: they can be joined into one without a gap.
        const auto apart = [&](int from, int to) { return from >= to || right < from || left > to; };
        std::int64_t missing = 0;
        for (int y = top; y < bottom; ++y) {
            const auto r = std::size_t(std::int64_t{top_row} + y);
            const int from = converted.from[r], to = converted.to[r];
            // For columns 64 .. 164 of which 0 .. 100 are converted, 64 are missing.
            missing += apart(from, to) ? right - left : std::max(0, from - left) + std::max(0, right - to);
        }
        if (missing == 0) continue;
        split_rows(bottom - top, missing * 4, [&](int, int begin, int end) {
            // Each band has its own batch and touches only the spans of its own rows; layers
            // sharing a whole are taken one after another, so no two bands write the same row.
            Batch batch(background_, *cube_);
            for (int y = top + begin; y < top + end; ++y) {
                const auto r = std::size_t(std::int64_t{top_row} + y);
                std::uint32_t* words = converted.words.get() + std::ptrdiff_t(r) * converted.window.width;
                const std::uint32_t* pixels = layer.pixels + y * layer.stride;
                const auto add = [&](int from, int to) {
                    if (from < to) batch.add(pixels + (from - left), words + from, to - from);
                };
                int& from = converted.from[r];
                int& to = converted.to[r];
                // A row records a single span, so one that does not meet the layer's is given up
                // for it; joining them would claim the unconverted columns between.
                if (apart(from, to)) {
                    add(left, right);
                    from = left;
                    to = right;
                    continue;
                }
                // Only the columns on either side are added, and the span then grows over them.
                // The words follow at the latest with the flush at the band's end.
                add(left, from);
                add(to, right);
                from = std::min(from, left);
                to = std::max(to, right);
            }
            batch.flush();
        });
    }
}

const std::uint32_t* ConvertedLayers::row(const Layer& layer, int y) const {
    const Converted& converted = conversion(layer);
    // An entry of a serial is exactly as wide as its layer, so the layer's width is its stride; a
    // whole's rows are as far apart as its window is wide.
    if (!converted.of_whole) return converted.words.get() + std::ptrdiff_t(y) * layer.place.width;
    return converted.words.get() + std::ptrdiff_t(layer.held_top - converted.window.top + y) * converted.window.width +
           (layer.held_left - converted.window.left);
}

}  // namespace cobble
