#include "render/resample_buffers.h"

#include <algorithm>
#include <cstdint>

namespace cobble {

namespace {

// Room for `count` values at a cache line's start in `buffer`.
template <class T>
T* aligned(std::vector<T>& buffer, std::size_t count) {
    constexpr std::size_t line = 64 / sizeof(T);
    buffer.resize(count + line);
    const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
    return buffer.data() + (-address / sizeof(T)) % line;
}

// The most target rows under way at once in the vertical-first pass: from
// the first of a group of max_group rows to the last that starts before the
// pairs of source rows the group reads end.
int rows_under_way(const FilterWeights& table, int height) {
    int most = 0;
    int last = 0;
    for (int y = 0; y < height; ++y) {
        const int group_end = std::min(y + max_group, height) - 1;
        const int pairs_end = (table.first[std::size_t(group_end)] + table.taps + 1) / 2;
        last = std::max(last, y);
        while (last + 1 < height && table.first[std::size_t(last) + 1] / 2 < pairs_end) {
            ++last;
        }
        most = std::max(most, last - y + 1);
    }
    return most;
}

}  // namespace

void size_buffers(const ResamplePlan& plan, ResampleBuffers& buffers) {
    const std::size_t row_values = std::size_t(plan.reach.width) * 4;
    const std::size_t target_values = std::size_t(plan.window.width) * 4;
    // Rows filtered across before the vertical pass wait in the ring, loaded
    // a group at a time, up to max_group - 1 rows ahead of the window. That
    // order is taken where the horizontal pass shrinks more than the vertical
    // one, so the vertical windows stay short: within the size limits a ring
    // holds a few megabytes at most (6 MB for 12800 x 50 to 32767 x 128).
    const bool ringed = plan.order == PassOrder::across_then_down;
    const int slots = ringed ? plan.span + max_group - 1 : 0;
    // The vertical-first pass filters across a tile at a time; the others
    // whole rows side by side.
    const bool tiled = plan.order == PassOrder::down_then_across;
    const bool whole_rows = plan.across() && !tiled;
    buffers.ring_plane = target_values;
    buffers.ring.reset(slots, 2 * target_values);
    buffers.spare.resize(ringed ? 2 * target_values * max_group : 0);
    buffers.sums.resize(std::max(row_values, target_values) * max_group);
    buffers.across_in = aligned(buffers.across_in_buffer, whole_rows ? row_values * 4 : 0);
    buffers.across_out = aligned(buffers.across_out_buffer, whole_rows ? target_values * 4 : 0);
    buffers.tile_plane = tiled ? std::size_t(plan.tile_reach) * 16 : 0;
    buffers.tile_in = aligned(buffers.tile_in_buffer, 2 * buffers.tile_plane);
    buffers.tile_out = aligned(buffers.tile_out_buffer, tiled ? std::size_t(tile_columns) * 16 : 0);
    const bool paired = plan.down_in_pairs();
    buffers.sum_slots = paired ? rows_under_way(plan.vertical, plan.window.height) : 0;
    buffers.row_sums.resize(std::size_t(buffers.sum_slots) * row_values);
    buffers.sum_columns.resize(std::size_t(buffers.sum_slots));
    buffers.pair_values.resize(paired ? std::size_t(pair_batch) * pair_columns * 8 : 0);
    buffers.batch_weights.resize(std::size_t(buffers.sum_slots) * pair_batch);
    buffers.ring_rows.resize(std::size_t(plan.span));
    buffers.source_rows.resize(std::size_t(paired ? std::max(plan.span, 2 * pair_batch) : plan.span));
    buffers.tile_rows.resize(std::size_t(plan.span));
    buffers.weights.resize(std::size_t(plan.span) * std::size_t(max_group));
    buffers.pairs.resize(std::size_t(tap_pairs(plan.span)) * std::size_t(max_group));
}

void size_looked(const ResamplePlan& plan, ResampleBuffers& buffers) {
    // The pairs of the vertical-first pass go through the look on their own.
    buffers.looked.resize(plan.down_in_pairs() ? 0 : std::size_t(std::max(plan.span, max_group)) * looked_columns * 4);
}

}  // namespace cobble
