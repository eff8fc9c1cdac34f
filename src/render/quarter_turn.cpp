/*
 * Finds for each output pixel the source pixel it comes from, through one mapping that the
 * constructor and draw() share. The constructor maps the region's corners to get the reach; draw()
 * subtracts the reach's top-left from mapped positions to index the packed pixels. Row ranges from
 * split_rows() write separate output rows and only read the source.
 */
#include "render/quarter_turn.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "pixels/worker_pool.h"
#include "render/turned_size.h"

namespace cobble {

namespace {

// Square blocks keep both the rows read and the rows written in cache.
constexpr int tile = 64;

// Where the pixel of the turned box at (ox, oy) comes from in a quarter turn.
struct QuarterSource {
    int width, height, angle;
    // At 90 degrees a 4 x 3 source fills a 3 x 4 box, whose pixel (0, 0) comes from source (3, 0).
    int x(int ox, int oy) const {
        return angle == 0 ? ox : angle == 90 ? width - 1 - oy : angle == 180 ? width - 1 - ox : oy;
    }
    int y(int ox, int oy) const {
        return angle == 0 ? oy : angle == 90 ? ox : angle == 180 ? height - 1 - oy : height - 1 - ox;
    }
};

}  // namespace

QuarterTurn::QuarterTurn(Size source, int angle, const Rect& region) : source_(source), angle_(angle), region_(region) {
    assert(angle == 0 || angle == 90 || angle == 180 || angle == 270);
    assert(within(region, turned_size(source.width, source.height, angle)));
    // Without this return, a width of 0 would put right at left - 1 and give a reach two pixels
    // across.
    if (region.empty()) {
        return;
    }
    const QuarterSource from{source.width, source.height, angle};
    const int right = region.left + region.width - 1;
    const int bottom = region.top + region.height - 1;
    // Two opposite corners suffice, as each source coordinate follows a single output coordinate,
    // up or down. In that 4 x 3 example, region {1, 0, 2, 2} maps its corners to (3, 1) and (2,
    // 2), so the reach is {2, 1, 2, 2}.
    const int x0 = from.x(region.left, region.top), x1 = from.x(right, bottom);
    const int y0 = from.y(region.left, region.top), y1 = from.y(right, bottom);
    reach_ = {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
}

void QuarterTurn::draw(const std::uint8_t* source, std::uint8_t* out, std::ptrdiff_t stride) const {
    assert(stride >= region_.width);
    const Rect& region = region_;
    const Rect& reach = reach_;
    const QuarterSource from{source_.width, source_.height, angle_};
    split_rows(region.height, std::int64_t{region.width} * region.height * 4, [&](int, int begin, int end) {
        for (int ty = begin; ty < end; ty += tile) {
            for (int tx = 0; tx < region.width; tx += tile) {
                for (int r = ty; r < std::min(ty + tile, end); ++r) {
                    std::uint8_t* row = out + std::ptrdiff_t(r) * stride * 4;
                    const int oy = region.top + r;
                    for (int c = tx; c < std::min(tx + tile, region.width); ++c) {
                        const int ox = region.left + c;
                        // In the same example, r = 0 and c = 0 give source (3, 1), which is packed
                        // pixel 0 * 2 + 1 = 1.
                        const std::size_t at = std::size_t(from.y(ox, oy) - reach.top) * std::size_t(reach.width) +
                                               std::size_t(from.x(ox, oy) - reach.left);
                        std::memcpy(row + c * 4, source + at * 4, 4);
                    }
                }
            }
        }
    });
}

}  // namespace cobble
