#pragma once

#include <cstdint>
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
// one pixel or over the limits of a picture in size_limits.h.
Picture resample(const Picture& source, int width, int height);

// What resampling keeps from one call to the next, so that a redraw after
// redraw touches no fresh memory: the weight tables of the last plan and the
// row buffers of each thread. Holds no picture. One call at a time.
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

// resample() into `out`, whose memory is reused when it is large enough.
void resample(const Picture& source, int width, int height, ResampleScratch& scratch, Picture& out);

// Where the finished rows of a resampled window go. The resampler asks for
// the memory of a few consecutive rows at a time, writes them, and says so;
// each row of the window once, on up to WorkerPool::shared().width() threads
// at once (`lane` names the thread; each lane's rows come in increasing order).
class RowSink {
public:
    // Straight RGBA bytes, or premultiplied 0xAARRGGBB words (see
    // premultiply_argb32()); 4 bytes a pixel either way.
    enum class Form { straight_rgba, premultiplied_argb };

    explicit RowSink(Form form_) : form(form_) {}
    const Form form;

    // Memory for the window's rows y .. y + count - 1 (count at most 4),
    // window.width pixels each, into out[0 .. count - 1].
    virtual void rows(int lane, int y, int count, std::uint8_t** out) = 0;
    // Those rows now hold their pixels.
    virtual void written(int lane, int y, int count) = 0;
    // The lane has finished a run of rows: nothing more comes until the next
    // rows() call.
    virtual void run_done(int lane) = 0;

    // The columns of window row y that the sink reads, from .. to - 1
    // (window coordinates): the resampler may leave the others unwritten and
    // skips the work of those it can.
    struct Columns {
        int from = 0;
        int to = 0;
    };
    virtual Columns needed(int y) const = 0;

protected:
    ~RowSink() = default;
};

// The pixels of `window` (which lies within the target) of `source` resampled
// to `width` x `height`, bit for bit those that resample() gives there, handed
// to `sink`. Reads only the source pixels they need and computes the weights
// of their rows and columns only, so its cost follows the window, not the
// target. Throws std::invalid_argument, before `sink` is called, when the
// source is empty or the target below one pixel or over max_drawn_side.
void resample_window(const Picture& source, int width, int height, const Rect& window, ResampleScratch& scratch,
                     RowSink& sink);

}  // namespace cobble
