#include "canvas/converted_layers.h"

#include <algorithm>

#include "pixels/blend_rows.h"
#include "pixels/picture.h"
#include "pixels/worker_pool.h"

namespace cobble {

void ConvertedLayers::keep(std::span<const Layer> layers, const Rect& area, std::uint32_t background,
                           const ColourCube& cube) {
    if (background != background_) {
        converted_.clear();
        background_ = background;
    }
    std::unordered_set<std::uint64_t> serials;
    for (const Layer& layer : layers) {
        serials.insert(layer.serial);
        const bool again = seen_.contains(layer.serial);
        if (!again || converted_.contains(layer.serial) || intersection(layer.place, area).empty()) continue;
        const Rect& place = layer.place;
        auto words = allocate_words(std::size_t(place.width) * std::size_t(place.height));
        split_rows(place.height, std::int64_t{place.width} * place.height * 20, [&](int, int begin, int end) {
            for (int y = begin; y < end; ++y) {
                std::uint32_t* row = words.get() + std::ptrdiff_t(y) * place.width;
                std::fill_n(row, place.width, background);
                blend_over_rows(layer.pixels + y * layer.stride, row, std::size_t(place.width));
                cube.convert_argb(row, row, std::size_t(place.width));
            }
        });
        converted_.emplace(layer.serial, std::move(words));
    }
    std::erase_if(converted_, [&](const auto& entry) { return !serials.contains(entry.first); });
    seen_ = std::move(serials);
}

const std::uint32_t* ConvertedLayers::of(const Layer& layer) const {
    const auto found = converted_.find(layer.serial);
    return found == converted_.end() ? nullptr : found->second.get();
}

}  // namespace cobble
