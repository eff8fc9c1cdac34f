#pragma once

#include <cstdint>

#include "pixels/picture.h"
#include "render/filter_weights.h"

namespace cobble {

// Which passes a resample runs, and in which order: none when neither axis
// changes, one when only one does, and when both do, the cheaper order
// (see pass_order()).
enum class PassOrder { copy, across_only, down_only, down_then_across, across_then_down };

// Target columns summed down, filtered across and divided back a tile at a
// time, so that the tile's four rows side by side stay in the first-level
// cache from one step to the next.
inline constexpr int tile_columns = 128;

// What a resample of a window of the target does, from the sizes alone: a
// pure value, the same for the same sizes and window, kept between calls so
// that its weight tables are computed once for them.
struct ResamplePlan {
    int source_width = 0, source_height = 0, width = 0, height = 0;  // the whole pictures
    Rect window;                                                     // the target pixels to make
    Rect reach;                                                      // the source pixels they read
    PassOrder order = PassOrder::copy;
    // Of the window's columns and rows, `first` counted from the reach's corner.
    FilterWeights horizontal;
    FilterWeights vertical;
    int span = 0;           // the most source rows a group of target rows reads
    int tile_reach = 0;     // the most source columns a tile of target columns reads
    std::int64_t work = 0;  // a rough count of operations, to judge sharing by

    bool across() const { return order != PassOrder::copy && order != PassOrder::down_only; }
    // Whether the vertical-first pass sums pairs of source rows into rows of
    // sums (row_pairs.h): where the height shrinks.
    bool down_in_pairs() const { return order == PassOrder::down_then_across && height < source_height; }
    bool down() const { return order != PassOrder::copy && order != PassOrder::across_only; }
};

// The order of the passes that resampling `source_width` x `source_height`
// to `width` x `height` takes, for every window of it alike.
PassOrder pass_order(int source_width, int source_height, int width, int height);

// `plan` made for those sizes and `window`, its tables' memory reused; left
// as it is when it was made for them already.
void update_plan(ResamplePlan& plan, int source_width, int source_height, int width, int height, const Rect& window);

}  // namespace cobble
