#include "canvas/nearest_item.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace cobble {

namespace {

// Squared straight-line distance from a pixel to the nearest pixel of a
// rectangle, an empty one counting as the pixel at its corner: each square
// fits 64 bits for any int coordinates, their sum 65, so it is kept as a
// carry and the low 64 bits, which compare in that order.
std::pair<bool, std::uint64_t> distance_squared(const Rect& r, int x, int y) {
    const std::int64_t right = std::int64_t{r.left} + std::max(r.width, 1) - 1;
    const std::int64_t bottom = std::int64_t{r.top} + std::max(r.height, 1) - 1;
    const auto dx = std::uint64_t(std::max<std::int64_t>({std::int64_t{r.left} - x, 0, x - right}));
    const auto dy = std::uint64_t(std::max<std::int64_t>({std::int64_t{r.top} - y, 0, y - bottom}));
    const std::uint64_t sum = dx * dx + dy * dy;
    return {sum < dx * dx, sum};
}

}  // namespace

std::optional<std::size_t> nearest_item(std::span<const Rect> rects, int x, int y) {
    std::optional<std::size_t> nearest;
    std::pair<bool, std::uint64_t> best{true, std::numeric_limits<std::uint64_t>::max()};
    // From the top down, so that the topmost wins among equally near ones.
    for (std::size_t i = rects.size(); i-- > 0;) {
        const auto d = distance_squared(rects[i], x, y);
        if (!nearest || d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

}  // namespace cobble
