#pragma once

#include <cstdint>
#include <memory>

#include "pixels/look.h"
#include "pixels/picture.h"
#include "render/row_sink.h"

namespace cobble {

// Resamples `source` to `width` x `height` with a three-lobe Lanczos filter.
// When shrinking along an axis the filter is stretched by that axis's ratio of
// sizes (source over target), so every source pixel under a target pixel
// contributes; when enlarging it reaches three source pixels to each side.
// Colour is filtered weighted by alpha, so the colour of fully transparent
// pixels never bleeds into visible ones. A picture already of the target size
// is returned unchanged.
//
// Throws std::invalid_argument when the source is empty or the target is below
// one pixel or over the limits of a picture in size_limits.h.
Picture resample(const Picture& source, int width, int height);

// What resampling keeps from one call to the next, so that a redraw after
// redraw touches no fresh memory: the last plan with its weight tables, and
// the row buffers of each worker. Holds no picture. One call at a time.
class ResampleScratch {
public:
    ResampleScratch();
    ~ResampleScratch();
    ResampleScratch(ResampleScratch&&) noexcept;
    ResampleScratch& operator=(ResampleScratch&&) noexcept;

    struct State;

private:
    friend class Resampling;
    std::unique_ptr<State> state_;
};

// resample() into `out`, whose pixels are written over when it alone holds
// them and is of the target size already; else into fresh memory. Should the
// resample fail after `out`'s pixels were taken, `out` is left empty.
void resample(const Picture& source, int width, int height, ResampleScratch& scratch, Picture& out);

// The pixels of `window` (which lies within the target) of `source` through
// `look` resampled to `width` x `height`, bit for bit those that resample()
// gives there of the source's pixels with the look applied, handed to `sink`.
// The look is applied to the source pixels as they are read, a run at a time
// in the worker's own buffer. Reads only the source pixels they need and computes the weights
// of their rows and columns only, so its cost follows the window, not the
// target. The caller has checked the sizes (render_plan.h): the source is not
// empty and the target is at least one pixel and within the limit of a drawn
// picture.
void resample_window(const Picture& source, const Look& look, int width, int height, const Rect& window,
                     ResampleScratch& scratch, RowSink& sink);

}  // namespace cobble
