#pragma once

#include <cstdint>

namespace cobble {

// Where the finished rows of a resampled window go. The resampler asks for
// the memory of a few consecutive rows at a time, writes them, and says so;
// each row of the window once, on up to WorkerPool::shared().width() workers
// at once (`worker` names the thread; each worker's rows come in increasing
// order).
class RowSink {
public:
    // Straight RGBA bytes, or premultiplied 0xAARRGGBB words (see
    // premultiply_argb32()); 4 bytes a pixel either way.
    enum class Form { straight_rgba, premultiplied_argb };

    explicit RowSink(Form form_) : form(form_) {}
    const Form form;

    // Memory for the window's rows y .. y + count - 1 (count at most 4),
    // window.width pixels each, into out[0 .. count - 1].
    virtual void rows(int worker, int y, int count, std::uint8_t** out) = 0;
    // Those rows now hold their pixels.
    virtual void written(int worker, int y, int count) = 0;
    // The worker has finished a run of rows: nothing more comes until the
    // next rows() call.
    virtual void run_done(int worker) = 0;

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

}  // namespace cobble
