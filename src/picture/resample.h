#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "picture/picture.h"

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
// one pixel or over the limits of size_limits.h.
Picture resample(const Picture& source, int width, int height);

// What resampling keeps from one call to the next, so that a redraw after
// redraw touches no fresh memory: the weight tables of the last pair of sizes
// and the row buffers of each thread. Holds no picture. One call at a time.
class ResampleScratch {
public:
    ResampleScratch();
    ~ResampleScratch();
    ResampleScratch(ResampleScratch&&) noexcept;
    ResampleScratch& operator=(ResampleScratch&&) noexcept;

    struct State;

private:
    friend void resample_argb32(const Picture&, int, int, ResampleScratch&, std::uint32_t*, std::ptrdiff_t);
    friend void resample(const Picture&, int, int, ResampleScratch&, Picture&);
    friend void resample_argb32_stripes(const Picture&, int, int, int, ResampleScratch&,
                                        const std::function<void(const std::uint32_t*, int, int)>&);
    std::unique_ptr<State> state_;
};

// resample() into `out`, whose memory is reused when it is large enough.
void resample(const Picture& source, int width, int height, ResampleScratch& scratch, Picture& out);

// resample() followed by premultiply_argb32(), without the straight picture in
// between: `out` holds `height` rows of `stride` words.
void resample_argb32(const Picture& source, int width, int height, ResampleScratch& scratch, std::uint32_t* out,
                     std::ptrdiff_t stride);

// resample_argb32(), handing the rows over as they are made instead of keeping
// them: draw(rows, first, count) receives rows first .. first + count - 1,
// `width` words each, at most `stripe_rows` at a time, every row once, maybe
// on several threads at once. The rows are gone when draw() returns. Throws
// like resample() before draw() is first called.
void resample_argb32_stripes(const Picture& source, int width, int height, int stripe_rows, ResampleScratch& scratch,
                             const std::function<void(const std::uint32_t* rows, int first, int count)>& draw);

}  // namespace cobble
