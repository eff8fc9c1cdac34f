#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/picture.h"
#include "picture/resample.h"
#include "picture/turn.h"

namespace cobble {

// What redraws reuse from one to the next: the resampling scratch and, for
// quarter turns, the resampled picture before it is turned. Holds no result of its own between
// calls: every render() computes everything from its source.
struct RenderScratch {
    ResampleScratch resample;
    std::vector<std::uint32_t> resampled;
};

// The whole redraw of a placed picture in one pass over memory: `source`
// resampled to `width` x `height`, turned by `angle` and premultiplied, exactly
// premultiply_argb32(turn(resample(source, width, height), angle)). `out`
// holds turned_size(width, height, angle) rows of `stride` words. Throws like
// resample() and checked_turned_size(), before anything is written.
void render(const Picture& source, int width, int height, int angle, RenderScratch& scratch, std::uint32_t* out,
            std::ptrdiff_t stride);

}  // namespace cobble
