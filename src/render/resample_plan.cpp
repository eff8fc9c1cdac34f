#include "render/resample_plan.h"

#include <algorithm>

#include "pixels/resample_rows.h"

namespace cobble {

namespace {

// The source pixels that target pixels from .. to - 1 read along an axis.
void reach_of(const FilterWeights& table, bool filtered, int from, int to, int& begin, int& end) {
    if (!filtered) {
        begin = from;
        end = to;
        return;
    }
    begin = table.first.front();
    end = table.first.back() + table.taps;
}

// The most source pixels that `group` consecutive target pixels read.
int widest_reach(const FilterWeights& table, int pixels, int group) {
    int widest = 0;
    for (int i = 0; i < pixels; ++i) {
        const int last = std::min(i + group, pixels) - 1;
        widest = std::max(widest, table.first[std::size_t(last)] + table.taps - table.first[std::size_t(i)]);
    }
    return widest;
}

// The multiply-adds of the two passes over `source` columns and rows that
// make `target` ones, in either order.
double down_first_cost(double source_width, double width, double height, int h_taps, int v_taps) {
    return height * source_width * v_taps + height * width * h_taps;
}

// Filtering across first also lays every source row side by side as values,
// where summing down first reads the bytes as its sums need them: measured on
// the 48-megapixel photo shrunk to fit, that costs about as much as eight
// multiply-adds a source pixel.
constexpr double side_by_side_cost = 8;

double across_first_cost(double source_width, double source_height, double width, double height, int h_taps,
                         int v_taps) {
    return source_width * source_height * side_by_side_cost + source_height * width * h_taps + height * width * v_taps;
}

}  // namespace

// Both passes cost alike per pixel and tap, as each multiplies whole vectors
// by one weight at a time; filtering across first costs the laying side by
// side of every source pixel on top. On a tie the vertical pass goes first:
// it hands its rows to the horizontal one already side by side.
PassOrder pass_order(int source_width, int source_height, int width, int height) {
    const bool across = width != source_width;
    const bool down = height != source_height;
    if (!across || !down) {
        return across ? PassOrder::across_only : down ? PassOrder::down_only : PassOrder::copy;
    }
    const int h_taps = lanczos_taps(source_width, width);
    const int v_taps = lanczos_taps(source_height, height);
    return down_first_cost(source_width, width, height, h_taps, v_taps) <=
                   across_first_cost(source_width, source_height, width, height, h_taps, v_taps)
               ? PassOrder::down_then_across
               : PassOrder::across_then_down;
}

void update_plan(ResamplePlan& plan, int source_width, int source_height, int width, int height, const Rect& window) {
    if (source_width == plan.source_width && source_height == plan.source_height && width == plan.width &&
        height == plan.height && window == plan.window) {
        return;
    }
    plan.source_width = source_width;
    plan.source_height = source_height;
    plan.width = width;
    plan.height = height;
    plan.window = window;
    plan.order = pass_order(source_width, source_height, width, height);
    const bool across = plan.across();
    const bool down = plan.down();

    const int right = window.left + window.width;
    const int bottom = window.top + window.height;
    if (across) {
        lanczos_weights(source_width, width, window.left, right, plan.horizontal);
    }
    if (down) {
        lanczos_weights(source_height, height, window.top, bottom, plan.vertical);
    }
    int left = 0, reach_right = 0, top = 0, reach_bottom = 0;
    reach_of(plan.horizontal, across, window.left, right, left, reach_right);
    reach_of(plan.vertical, down, window.top, bottom, top, reach_bottom);
    plan.reach = {left, top, reach_right - left, reach_bottom - top};
    for (int& first : plan.horizontal.first) {
        first -= plan.reach.left;
    }
    for (int& first : plan.vertical.first) {
        first -= plan.reach.top;
    }
    plan.span = down ? widest_reach(plan.vertical, window.height, max_group) : 0;
    plan.tile_reach = across ? widest_reach(plan.horizontal, window.width, tile_columns) : 0;

    // The work of the window's own passes, and reading its reach.
    const int h_taps = across ? plan.horizontal.taps : 0;
    const int v_taps = down ? plan.vertical.taps : 0;
    const double passes =
        plan.order == PassOrder::across_then_down
            ? across_first_cost(plan.reach.width, plan.reach.height, window.width, window.height, h_taps, v_taps)
            : down_first_cost(plan.reach.width, window.width, window.height, h_taps, v_taps);
    plan.work = std::int64_t(passes) + std::int64_t{plan.reach.width} * plan.reach.height;
}

}  // namespace cobble
