#pragma once

#include <cstdint>
#include <vector>

#include "render/resample.h"

namespace cobble {

// What redraws reuse from one to the next: the resampling scratch, the
// stripes of resampled rows on their way to the turn, and, for quarter
// turns, the resampled pixels before they are turned. Holds no result of its
// own between calls: every render() computes everything from its source.
struct RenderScratch {
    ResampleScratch resample;
    std::vector<std::vector<std::uint32_t>> stripes;  // one per thread
    std::vector<std::uint32_t> resampled;
};

}  // namespace cobble
