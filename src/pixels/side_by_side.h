#pragma once

#include <cstddef>

namespace cobble {

// Four rows of premultiplied values side by side, pixel by pixel, so that one
// wide vector holds the same pixel of every row and the horizontal filter
// needs no sums across lanes: the four values of pixel x of row r start here.
constexpr std::size_t side_by_side_pixel(int x, int r) { return (std::size_t(x) * 4 + std::size_t(r)) * 4; }

// Where value i of row r lies (i counts the row's values, four a pixel).
constexpr std::size_t side_by_side_index(int i, int r) { return side_by_side_pixel(i / 4, r) + std::size_t(i % 4); }

}  // namespace cobble
