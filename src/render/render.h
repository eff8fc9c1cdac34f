// The redraw of a region of a placed picture, top to bottom:
//
//  1. Sizes (draw_size.h). The part's factors, angle and screen ratio give
//     the resampled size and the turned box, on the canvas and on the
//     screen; device_region() the part of the box the canvas shows.
//
//  2. Plan (render_plan.h). From the source size, the resampled (target)
//     size, the angle and the region, made and checked once: the kind of
//     turn and the reach, the pixels of the resampled picture the region is
//     made from (quarter_turn.h and stripe_turn.h work it out for their
//     turns).
//
//  3. Render (render.cpp), which follows the plan's turn once:
//     - none: the region is resampled straight into the output words;
//     - a quarter turn: the reach is resampled into scratch words, which the
//       QuarterTurn moves to their places;
//     - a free angle: the resampler hands the rows of the reach to a
//       TurnSink (turn_sink.h), which gathers them into stripes, one per
//       worker, and has the StripeTurn turn each while it is in cache; the
//       pixels no source reaches are cleared.
//     With a KeptPicture the reach's resampled pixels come from it, resampled
//     into it first when it does not hold them (its window is larger than
//     the reach, so that the next moves find them there); when the window is
//     not yet worth making (KeptPicture::worth_making()) or the memory
//     budget has no room for it, the redraw goes on as without one.
//
//  4. Resampler (resample.cpp, with its own guide) and the row kernels
//     (pixels/resample_rows.h, pixels/turn_rows.h).
//
// Every stage computes the same pixel from the same sizes whatever the region
// or the stripes, so a region is that region of the whole redraw, and a redraw
// through the kept picture is one from scratch, bit for bit.

#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/look.h"
#include "pixels/picture.h"
#include "render/kept_picture.h"
#include "render/render_plan.h"
#include "render/render_scratch.h"

namespace cobble {

// The pixels of plan.region() of the whole redraw of `source` (of
// plan.source() size) through `look` as `plan` says: exactly those of
// premultiply_argb32(turn(resample(source through look, target), angle))
// there. The look is applied to each source pixel as the resampler reads it
// (look_rows.h), in its own row buffers: no looked copy of the source is
// made. `out` holds
// region.height rows of `stride` words (at least region.width), from the
// region's top-left pixel. Its cost follows the region, not the turned box.
//
// With `kept`, the resampled pixels the region needs come from it when it
// holds them, and are otherwise resampled into it first (the window of
// KeptPicture::window_for()) when it is worth making, so that the next redraw
// of the same source at the same size only turns and places them; the pixels
// are the same either way. Without, or when the memory budget has no room for
// a kept picture, nothing is kept.
void render(const Picture& source, const Look& look, const RenderPlan& plan, RenderScratch& scratch, KeptPicture* kept,
            std::uint32_t* out, std::ptrdiff_t stride);

}  // namespace cobble
