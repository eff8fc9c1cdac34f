#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/resample_rows.h"
#include "render/resample_plan.h"
#include "render/row_ring.h"
#include "render/row_sink.h"

namespace cobble {

// The buffers of one worker of a resample, sized from the plan, kept from one
// resample to the next so that a redraw touches no fresh memory. Values and
// sums are those of fixed_point.h.
struct ResampleBuffers {
    // Source rows filtered across, waiting for the vertical pass when that
    // comes second, as whole values split in halves: the low halves of a row,
    // then `ring_plane` values on, the high ones.
    RowRing<std::int16_t> ring;
    std::size_t ring_plane = 0;
    std::vector<std::int16_t> spare;  // max_group rows like the ring's, for the missing rows of a last group
    std::vector<std::int32_t> sums;   // max_group rows of sums, as wide as the reach or the window
    // Four rows side by side on their way through the horizontal filter,
    // source-wide values and target-wide sums, each starting at a cache line.
    std::vector<std::int16_t> across_in_buffer;
    std::vector<std::int32_t> across_out_buffer;
    std::int16_t* across_in = nullptr;
    std::int32_t* across_out = nullptr;
    // The same for one tile of columns summed down from source rows, whose
    // whole values wait split: the high halves `tile_plane` values after the
    // low ones.
    std::vector<std::int16_t> tile_in_buffer;
    std::vector<std::int32_t> tile_out_buffer;
    std::int16_t* tile_in = nullptr;
    std::int32_t* tile_out = nullptr;
    std::size_t tile_plane = 0;
    // The rows a group of target rows sums, and their weights, tap by tap
    // and in pairs (fixed_point.h).
    std::vector<const std::int16_t*> ring_rows;
    std::vector<const std::uint8_t*> source_rows;
    std::vector<const std::uint8_t*> tile_rows;
    std::vector<std::int16_t> weights;
    std::vector<std::uint32_t> pairs;
    // Source pixels through the part's look, a run of columns of each row the
    // worker reads at a time (size_looked()); empty for a picture read as it
    // is. The rows of source_group() a run of columns at a time are in
    // tile_rows.
    std::vector<std::uint8_t> looked;
    // The vertical-first pass (down_then_across): the partial sums of each
    // target row under way, row r in slot r % sum_slots, as wide as the
    // reach; a batch of pair rows (row_pairs.h), pair_columns pixels of each;
    // and the source columns and the weights over the batch's pairs of each
    // row that reads it.
    std::vector<std::int32_t> row_sums;
    std::vector<RowSink::Columns> sum_columns;
    int sum_slots = 0;
    std::vector<std::int16_t> pair_values;
    std::vector<std::uint32_t> batch_weights;

    std::int32_t* sum_slot(int r) {
        return row_sums.data() + std::size_t(r % sum_slots) * (row_sums.size() / std::size_t(sum_slots));
    }
    std::int32_t* sums_row(int r) { return sums.data() + std::size_t(r) * (sums.size() / max_group); }
    std::int16_t* spare_row(int r) { return spare.data() + std::size_t(r) * (spare.size() / max_group); }
};

// The vertical-first pass makes pair rows of pair_batch pairs of source rows
// at a time, pair_columns pixels of each at a time: a batch that stays in the
// first-level cache while every target row it reaches adds it in.
inline constexpr int pair_batch = 48;
inline constexpr int pair_columns = 64;

// `buffers` sized for `plan`, their memory reused.
void size_buffers(const ResamplePlan& plan, ResampleBuffers& buffers);
// The source pixels of each row that the passes read through a look at a
// time: a run short enough that the looked pixels of every row a group of
// target rows sums stay in cache.
inline constexpr int looked_columns = 128;
// buffers.looked sized for `plan`: looked_columns pixels of each of the
// `plan.span` rows that a group of target rows sums, or of the max_group rows
// filtered across together.
// None for the vertical-first pass in pairs (row_pairs.h), whose kernel
// looks its pixels itself.
void size_looked(const ResamplePlan& plan, ResampleBuffers& buffers);

}  // namespace cobble
