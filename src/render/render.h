#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/kept_picture.h"
#include "pixels/picture.h"
#include "render/resample.h"
#include "render/turn.h"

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

// The size of `width` x `height` turned by `angle`, or std::invalid_argument
// naming the sizes when either picture is below one pixel or over
// max_drawn_side a side.
Size checked_drawn_size(int width, int height, int angle);

// The pixels of `region` (within the turned box) of the whole redraw of a
// placed picture: `source` resampled to `width` x `height`, turned by `angle`
// and premultiplied, exactly those of premultiply_argb32(turn(resample(source,
// width, height), angle)) there. `out` holds region.height rows of `stride`
// words, from the region's top-left pixel. Its cost follows the region, not
// the turned box. Throws like checked_drawn_size(), and std::invalid_argument
// for an empty source, before anything is written.
void render(const Picture& source, int width, int height, int angle, const Rect& region, RenderScratch& scratch,
            std::uint32_t* out, std::ptrdiff_t stride);

// render() through `kept`: the resampled pixels the region needs come from
// `kept` when it holds them, and are otherwise resampled into it first (the
// window of KeptPicture::window_for()), so that the next redraw of the same
// source at the same size only turns and places them. The pixels are those of
// render() either way; when the memory budget has no room for a kept picture,
// this is render() itself.
void render(const Picture& source, int width, int height, int angle, const Rect& region, RenderScratch& scratch,
            KeptPicture& kept, std::uint32_t* out, std::ptrdiff_t stride);

}  // namespace cobble
