#pragma once

#include <cstdint>
#include <vector>

#include "pixels/resample_rows.h"
#include "render/resample_plan.h"
#include "render/row_ring.h"

namespace cobble {

// The buffers of one worker of a resample, sized from the plan, kept from one
// resample to the next so that a redraw touches no fresh memory.
struct ResampleBuffers {
    // Source rows filtered across, waiting for the vertical pass when that
    // comes second.
    RowRing<float> ring;
    std::vector<float> lines;     // max_group source-wide rows
    std::vector<float> filtered;  // max_group target-wide rows
    // Four rows side by side on their way through the horizontal filter,
    // source-wide and target-wide, each starting at a cache line.
    std::vector<float> across_in_buffer;
    std::vector<float> across_out_buffer;
    float* across_in = nullptr;
    float* across_out = nullptr;
    // The same for one tile of columns, summed down from source rows.
    std::vector<float> tile_in_buffer;
    std::vector<float> tile_out_buffer;
    float* tile_in = nullptr;
    float* tile_out = nullptr;
    // The rows a group of target rows sums, and their weights.
    std::vector<const float*> ring_rows;
    std::vector<const std::uint8_t*> source_rows;
    std::vector<const std::uint8_t*> tile_rows;
    std::vector<float> weights;
    // Source pixels through the part's look, a run of columns of each row the
    // worker reads at a time (size_looked()); empty for a picture read as it
    // is. The rows of source_group() a run of columns at a time are in
    // tile_rows.
    std::vector<std::uint8_t> looked;

    float* line(int r) { return lines.data() + std::size_t(r) * (lines.size() / max_group); }
    float* filtered_row(int r) { return filtered.data() + std::size_t(r) * (filtered.size() / max_group); }
};

// `buffers` sized for `plan`, their memory reused.
void size_buffers(const ResamplePlan& plan, ResampleBuffers& buffers);
// The source pixels of each row that the passes read through a look at a
// time: a run short enough that the looked pixels of every row a group of
// target rows sums stay in cache.
inline constexpr int looked_columns = 128;
// buffers.looked sized for `plan`: looked_columns pixels of each of the
// `plan.span` rows that a group of target rows sums.
void size_looked(const ResamplePlan& plan, ResampleBuffers& buffers);

}  // namespace cobble
