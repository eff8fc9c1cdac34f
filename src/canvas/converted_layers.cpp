#include "canvas/converted_layers.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "pixels/blend_rows.h"
#include "pixels/converted_rows.h"
#include "pixels/picture.h"
#include "pixels/worker_pool.h"

namespace cobble {

namespace {

// A layer that keeps no rows of its own may miss so much of its base, as
// a part of its pixels: what it misses goes through the cube at every paint.
constexpr std::int64_t kMostMissed = 64;

// The pixels of `layer`'s window that `base`'s does not hold.
std::int64_t missed(const Layer& layer, const Layer& base) {
    const Rect own{layer.held_left, layer.held_top, layer.place.width, layer.place.height};
    const Rect common = intersection(own, {base.held_left, base.held_top, base.place.width, base.place.height});
    return std::int64_t{own.width} * own.height - std::int64_t{common.width} * common.height;
}

// Whether `layer` and `base` are windows of one picture, whose pixels need
// no comparing where both hold them.
bool one_whole(const Layer& layer, const Layer& base) { return layer.whole != 0 && layer.whole == base.whole; }

}  // namespace

void ConvertedLayers::keep(std::span<const Layer> layers, std::uint32_t background, const ColourCube& cube) {
    cube_ = &cube;
    if (background != background_) {
        converted_.clear();
        background_ = background;
    }
    std::unordered_set<std::uint64_t> serials;
    for (const Layer& layer : layers) serials.insert(layer.serial);
    for (const Layer& layer : layers) {
        if (converted_.contains(layer.serial)) continue;
        auto made = std::make_shared<Converted>();
        made->layer = layer;
        made->done.assign(std::size_t(layer.place.height), 0);
        // The item's layer shown last, no longer shown by any item, or the
        // one it took its rows from: nothing converts their rows while this
        // one reads them.
        if (layer.owner) {
            for (const auto& [serial, other] : converted_) {
                if (other->layer.item != layer.item || !other->layer.owner || serials.contains(serial)) continue;
                made->base = other->words ? other : other->base;
                break;
            }
        }
        const std::int64_t pixels = std::int64_t{layer.place.width} * layer.place.height;
        if (made->base) give_back(std::move(made->base->base));
        if (!made->base || missed(layer, made->base->layer) * kMostMissed > pixels)
            std::tie(made->words, made->capacity) = take_words(std::size_t(pixels));
        converted_.emplace(layer.serial, std::move(made));
    }
    for (auto it = converted_.begin(); it != converted_.end();) {
        if (serials.contains(it->first)) {
            ++it;
            continue;
        }
        give_back(std::move(it->second));
        it = converted_.erase(it);
    }
}

std::pair<std::shared_ptr<std::uint32_t[]>, std::size_t> ConvertedLayers::take_words(std::size_t count) {
    if (spare_ && spare_capacity_ >= count && spare_capacity_ / 2 <= count)
        return {std::exchange(spare_, nullptr), spare_capacity_};
    return {allocate_words(count), count};
}

void ConvertedLayers::give_back(std::shared_ptr<Converted>&& converted) {
    const std::shared_ptr<Converted> gone = std::move(converted);
    if (!gone || !gone->words || gone.use_count() != 1 || (spare_ && gone->capacity <= spare_capacity_)) return;
    spare_ = std::move(gone->words);
    spare_capacity_ = gone->capacity;
}

void ConvertedLayers::convert(std::span<const Layer> layers, std::span<const Rect> areas) {
    for (const Layer& layer : layers) {
        Converted& converted = *converted_.at(layer.serial);
        if (!converted.words) continue;
        int top = layer.place.height, bottom = 0;
        for (const Rect& area : areas) {
            const Rect r = intersection(layer.place, area);
            if (r.empty()) continue;
            top = std::min(top, r.top - layer.place.top);
            bottom = std::max(bottom, r.top + r.height - layer.place.top);
        }
        if (top >= bottom) continue;
        const std::int64_t work = std::int64_t{layer.place.width} * (bottom - top) * 2;
        split_rows(bottom - top, work, [&](int, int begin, int end) {
            for (int y = top + begin; y < top + end; ++y) {
                if (converted.done[std::size_t(y)]) continue;
                convert_row(converted, y, converted.words.get() + std::ptrdiff_t(y) * layer.place.width);
                converted.done[std::size_t(y)] = 1;
            }
        });
        if (converted.base && std::ranges::all_of(converted.done, [](std::uint8_t d) { return d != 0; }))
            give_back(std::move(converted.base));
    }
}

const std::uint32_t* ConvertedLayers::row(const Layer& layer, int y, std::uint32_t* scratch) const {
    const Converted& converted = *converted_.at(layer.serial);
    if (converted.words) return converted.words.get() + std::ptrdiff_t(y) * layer.place.width;
    convert_row(converted, y, scratch);
    return scratch;
}

bool ConvertedLayers::compose(const Layer& layer, int y, int from, int count, const std::uint32_t* under,
                              std::uint32_t* out, std::uint32_t* scratch) const {
    const Converted& converted = *converted_.at(layer.serial);
    if (converted.words) {
        const std::uint32_t* row = converted.words.get() + std::ptrdiff_t(y) * layer.place.width + from;
        return compose_converted_rows(row, under, out, std::size_t(count)) == 0;
    }
    // The columns from .. to that the base holds in its row, the others
    // converted afresh.
    const Converted& base = *converted.base;
    const int to = from + count;
    const auto [base_y, shift, inside, beyond] = in_base(converted, y, from, to);
    std::size_t left = 0;
    if (inside < beyond) {
        const std::ptrdiff_t at = std::ptrdiff_t(base_y) * base.layer.place.width + inside + shift;
        const std::size_t shared = std::size_t(beyond - inside);
        left +=
            one_whole(layer, base.layer)
                ? compose_converted_rows(base.words.get() + at, under + (inside - from), out + (inside - from), shared)
                : compose_same_rows(layer.pixels + y * layer.stride + inside,
                                    base.layer.pixels + base_y * base.layer.stride + inside + shift,
                                    base.words.get() + at, under + (inside - from), out + (inside - from), shared);
    }
    for (const auto& [begin, end] : {std::pair{from, inside}, std::pair{beyond, to}}) {
        if (begin >= end || left != 0) continue;
        convert_fresh(converted, y, begin, end, scratch);
        left += compose_converted_rows(scratch + begin, under + (begin - from), out + (begin - from),
                                       std::size_t(end - begin));
    }
    return left == 0;
}

ConvertedLayers::InBase ConvertedLayers::in_base(const Converted& converted, int y, int from, int to) {
    const Converted* base = converted.base.get();
    if (!base) return {0, 0, from, from};
    const Layer& layer = converted.layer;
    const int base_y = y + layer.held_top - base->layer.held_top, shift = layer.held_left - base->layer.held_left;
    if (base_y < 0 || base_y >= base->layer.place.height || !base->done[std::size_t(base_y)])
        return {base_y, shift, from, from};
    const int inside = std::clamp(-shift, from, to);
    return {base_y, shift, inside, std::clamp(base->layer.place.width - shift, inside, to)};
}

void ConvertedLayers::convert_fresh(const Converted& converted, int y, int from, int to, std::uint32_t* out) const {
    if (from >= to) return;
    const std::uint32_t* pixels = converted.layer.pixels + y * converted.layer.stride + from;
    const std::size_t count = std::size_t(to - from);
    out += from;
    std::fill_n(out, count, background_);
    blend_over_rows(pixels, out, count);
    cube_->convert_argb(out, out, count);
    for (std::size_t i = 0; i < count; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (pixels[i] & 0xFF000000u);
}

void ConvertedLayers::convert_row(const Converted& converted, int y, std::uint32_t* out) const {
    const Layer& layer = converted.layer;
    const int width = layer.place.width;
    const auto [base_y, shift, from, to] = in_base(converted, y, 0, width);
    convert_fresh(converted, y, 0, from, out);
    convert_fresh(converted, y, to, width, out);
    if (from >= to) return;
    const Converted* base = converted.base.get();
    const std::uint32_t* pixels = layer.pixels + y * layer.stride;
    const std::uint32_t* base_pixels = base->layer.pixels + base_y * base->layer.stride + shift;
    const std::uint32_t* base_words = base->words.get() + std::ptrdiff_t(base_y) * base->layer.place.width + shift;
    if (one_whole(layer, base->layer)) {
        std::copy_n(base_words + from, to - from, out + from);
        return;
    }
    if (take_same_rows(pixels + from, base_pixels + from, base_words + from, out + from, std::size_t(to - from)) == 0)
        return;
    for (int x = from; x < to;) {
        if (pixels[x] == base_pixels[x]) {
            ++x;
            continue;
        }
        int end = x + 1;
        while (end < to && pixels[end] != base_pixels[end]) ++end;
        convert_fresh(converted, y, x, end, out);
        x = end;
    }
}

}  // namespace cobble
