#include "canvas/compositor.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "pixels/blend_rows.h"
#include "pixels/worker_pool.h"

namespace cobble {

namespace {

std::uint32_t argb(Color c) {
    return std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// Blends the layers over `area` of `out`, rows `stride` apart, in order.
void blend_layers(std::span<const Layer> layers, const Rect& area, std::uint32_t* out, std::ptrdiff_t stride) {
    for (const Layer& layer : layers) {
        const Rect r = intersection(layer.place, area);
        if (r.empty()) continue;
        for (int y = r.top; y < r.top + r.height; ++y) {
            const std::uint32_t* from =
                layer.pixels + (y - layer.place.top) * layer.stride + (r.left - layer.place.left);
            blend_over_rows(from, out + y * stride + r.left, std::size_t(r.width));
        }
    }
}

// Calls body(band) for bands of the rows of `area`, shared over the cores
// when the work is worth it. Every pixel is blended alone, so the bands give
// the same pixels however they fall.
void by_bands(const Rect& area, std::size_t layers, const std::function<void(const Rect&)>& body) {
    const std::int64_t work = std::int64_t{area.width} * area.height * std::int64_t(layers + 1);
    split_rows(area.height, work, [&](int, int begin, int end) {
        body({area.left, area.top + begin, area.width, end - begin});
    });
}

}  // namespace

Rect changed_area(std::span<const Layer> was, std::span<const Layer> now) {
    const auto differ = std::mismatch(was.begin(), was.end(), now.begin(), now.end());
    Rect changed;
    for (auto it = differ.first; it != was.end(); ++it) changed = bounding(changed, it->place);
    for (auto it = differ.second; it != now.end(); ++it) changed = bounding(changed, it->place);
    return changed;
}

std::vector<Layer> unheld(std::span<const Layer> layers) {
    std::vector<Layer> out(layers.begin(), layers.end());
    for (Layer& layer : out) layer.owner.reset();
    return out;
}

Compositor::Compositor(Color background) : background_(argb({background.r, background.g, background.b, 255})) {}

void Compositor::resize(Size device) {
    size_ = device;
    const std::size_t count = std::size_t(device.width) * std::size_t(device.height);
    // The old frames go first, so that they and the new ones are never held
    // at once.
    kept_.reset();
    frame_.reset();
    kept_ = allocate_words(count);
    frame_ = allocate_words(count);
    std::fill_n(kept_.get(), count, background_);
    std::fill_n(frame_.get(), count, background_);
    kept_layers_.clear();
}

void Compositor::blend_all(std::span<const Layer> layers, const Rect& area, std::uint32_t* out) const {
    by_bands(area, layers.size(), [&](const Rect& band) {
        for (int y = band.top; y < band.top + band.height; ++y)
            std::fill_n(out + std::ptrdiff_t(y) * size_.width + band.left, band.width, background_);
        blend_layers(layers, band, out, size_.width);
    });
}

void Compositor::keep(std::span<const Layer> layers, std::size_t below) {
    const std::span<const Layer> kept = layers.first(std::min(below, layers.size()));
    const Rect stale = intersection(changed_area(kept_layers_, kept), {0, 0, size_.width, size_.height});
    if (!stale.empty()) blend_all(kept, stale, kept_.get());
    kept_layers_ = unheld(kept);
}

void Compositor::compose(std::span<const Layer> layers, std::size_t below, const Rect& area) {
    keep(layers, below);
    const std::span<const Layer> kept = layers.first(std::min(below, layers.size()));
    const Rect r = intersection(area, {0, 0, size_.width, size_.height});
    if (r.empty()) return;
    const std::span<const Layer> above = layers.subspan(kept.size());
    // The lowest layer above is blended from the kept composite straight
    // into the frame, which the rest of each row is copied to: one pass over
    // the frame where a copy and a blend in place would make two.
    const Layer* lowest = above.empty() ? nullptr : &above.front();
    by_bands(r, above.size(), [&](const Rect& band) {
        const Rect over = lowest ? intersection(lowest->place, band) : Rect{};
        for (int y = band.top; y < band.top + band.height; ++y) {
            const std::ptrdiff_t row = std::ptrdiff_t(y) * size_.width;
            const std::uint32_t* from = kept_.get() + row;
            std::uint32_t* to = frame_.get() + row;
            if (over.empty() || y < over.top || y >= over.top + over.height) {
                std::copy_n(from + band.left, band.width, to + band.left);
                continue;
            }
            const int right = over.left + over.width;
            std::copy_n(from + band.left, over.left - band.left, to + band.left);
            blend_over_rows(
                lowest->pixels + (y - lowest->place.top) * lowest->stride + (over.left - lowest->place.left),
                from + over.left, to + over.left, std::size_t(over.width));
            std::copy_n(from + right, band.left + band.width - right, to + right);
        }
        blend_layers(above.subspan(lowest ? 1 : 0), band, frame_.get(), size_.width);
    });
}

}  // namespace cobble
