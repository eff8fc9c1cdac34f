#pragma once

#include <cstdint>
#include <vector>

#include "pixels/fixed_point.h"

namespace cobble {

// The weights of a three-lobe Lanczos filter along one axis, for a run of
// target pixels `from` .. `from` + first.size() - 1: target pixel from + i
// takes `taps` consecutive source pixels starting at `first[i]`, weighted by
// `weights[i * taps + k]`. Windows near the edges are clipped to the picture
// and padded with zero weights, so every row of the table has the same length
// and the inner loops need no bounds checks. The weights are fixed point
// (fixed_point.h): each row sums to exactly weight_one, so a flat picture stays
// flat and the offset of the resampler's values cancels out.
struct FilterWeights {
    int taps = 0;
    int from = 0;
    std::vector<int> first;
    std::vector<std::int16_t> weights;
    // The same weights in pairs (weight_pairs()), tap_pairs(taps) a target
    // pixel, as the horizontal filter takes them.
    std::vector<std::uint32_t> pairs;
};

// Weights for resampling `source_size` pixels to `target_size` pixels. Target
// pixel i is centred at (i + 0.5) * scale in source coordinates, where scale is
// source_size / target_size; when shrinking, the filter is stretched by scale
// so that every source pixel under a target pixel contributes.
FilterWeights lanczos_weights(int source_size, int target_size);

// The `taps` of that table.
int lanczos_taps(int source_size, int target_size);

// The rows from .. to - 1 of that table, each exactly as the whole table has
// it, into `table`, whose memory is reused: a redraw that shows a few pixels
// of a huge picture needs the weights of those pixels only.
void lanczos_weights(int source_size, int target_size, int from, int to, FilterWeights& table);

}  // namespace cobble
