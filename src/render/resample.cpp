// Resampling, from a straight RGBA source to rows handed to a sink.
//
// The pipeline, in the order the data flows:
//
//  1. Plan (resample_plan.h). From the whole source and target sizes, the
//     PassOrder: which axes are filtered at all, and which pass goes first
//     (the cheaper order, counting the laying side by side of every source
//     row that filtering across first makes). Then, for the window of
//     target pixels to make, the Lanczos weights of its columns and rows
//     (exactly those of the whole table, for those indices only) and the
//     reach: the source rectangle they read. Everything after works inside
//     the reach and the window, as if they were the whole pictures. The plan
//     is kept until the sizes or the window change.
//
//  2. Passes (resample_passes.cpp, one function per PassOrder, each over a
//     range of window rows, the ranges split over the workers, each worker
//     with buffers of its own, resample_buffers.h), in the fixed point of
//     fixed_point.h: 16-bit premultiplied values and weights, exact 32-bit
//     sums, two taps a multiply-add. Source bytes become values in one place,
//     source_values-inl.h, premultiplied as they are read.
//     - across_only: the height stays; four source rows are laid side by side
//       as values and filtered across.
//     - down_only and down_then_across: each group of four target rows is
//       summed down straight from the source rows its windows cover,
//       premultiplied as they are read (no copy of the source is made, so
//       each source pixel travels from memory once), however long the
//       windows; when the width changes too, into the side-by-side layout of
//       the horizontal filter (side_by_side.h), a tile of columns at a time,
//       each tile summed down, filtered across and handed on while it is in
//       the first-level cache.
//     - down_then_across where the height shrinks: the windows of
//       consecutive groups overlap by most of their rows, so the source rows
//       are read once instead, down each worker's range, a batch of pairs of
//       rows and a run of columns at a time, looked, premultiplied and
//       interleaved into pair rows (row_pairs.h) that every target row
//       whose window covers them adds into its own row of 32-bit sums; a
//       group's rows, once summed, are laid side by side and filtered across
//       a tile at a time.
//     - across_then_down: source rows are filtered across first, four at a
//       time, and wait in a RowRing as whole values split in halves; each
//       group of target rows is summed down from them.
//     Between the passes, the sums are rounded to whole values, kept whole
//     however far Lanczos's overshoot takes them (fixed_point.h).
//     Every pass reads the source pixels through the part's look (look.h):
//     a run of looked_columns pixels of each row it reads at a time goes
//     through the look into the worker's own buffer (resample_buffers.h),
//     and is read from there, as values, while it is in cache, so no looked
//     copy of the source is made; the pass in pairs looks each pixel once,
//     in its pairing kernel.
//
//  3. Sink (row_sink.h). Finished rows, still premultiplied sums, are
//     divided back and rounded to straight bytes, or to premultiplied words
//     for the display, and handed to the RowSink, which writes them to a
//     picture or turns them (see render.h). The sink also says which
//     columns of each row it reads: a turned region needs a slanted band of
//     each row, and the passes that lay rows side by side compute only the
//     columns a group of rows needs and only the source columns those read.
//
// Every sum is an exact integer sum of the same products, whatever the window,
// the grouping of rows, the split over the workers or the instruction set, so
// a window's pixels are those of the whole picture bit for bit.

#include "render/resample.h"

#include <cassert>
#include <stdexcept>
#include <string>
#include <vector>

#include "pixels/size_limits.h"
#include "pixels/worker_pool.h"
#include "render/resample_buffers.h"
#include "render/resample_passes.h"
#include "render/resample_plan.h"

namespace cobble {

namespace {

void check_sizes(const Picture& source, int width, int height) {
    if (source.width < 1 || source.height < 1) {
        throw std::invalid_argument("resample: the source picture is empty (" + size_text(source.width, source.height) +
                                    ")");
    }
    if (width < 1 || height < 1 || !within_size_limits(width, height)) {
        throw std::invalid_argument("resample: cannot resample " + size_text(source.width, source.height) + " to " +
                                    size_text(width, height) + ": the target must be at least " + size_text(1, 1) +
                                    " and at most " + size_limits_text());
    }
}

// Rows straight into a picture of the window's size.
class PictureSink final : public RowSink {
public:
    explicit PictureSink(PictureWriter& out) : RowSink(Form::straight_rgba), out_(out) {}
    void rows(int, int y, int count, std::uint8_t** rows) override {
        for (int r = 0; r < count; ++r) {
            rows[r] = out_.pixel(0, y + r);
        }
    }
    void written(int, int, int) override {}
    void run_done(int) override {}
    Columns needed(int) const override { return {0, out_.width}; }

private:
    PictureWriter& out_;
};

}  // namespace

struct ResampleScratch::State {
    ResamplePlan plan;
    std::vector<ResampleBuffers> workers;
};

ResampleScratch::ResampleScratch() : state_(std::make_unique<State>()) {}
ResampleScratch::~ResampleScratch() = default;
ResampleScratch::ResampleScratch(ResampleScratch&&) noexcept = default;
ResampleScratch& ResampleScratch::operator=(ResampleScratch&&) noexcept = default;

// The one way into the state, for the functions below.
class Resampling {
public:
    static void run(const Picture& source, const Look& look, int width, int height, const Rect& window,
                    ResampleScratch& scratch, RowSink& sink) {
        if (window.empty()) {
            return;
        }
        ResampleScratch::State& state = *scratch.state_;
        const ResamplePlan& plan = state.plan;
        update_plan(state.plan, source.width, source.height, width, height, window);
        state.workers.resize(std::size_t(WorkerPool::shared().width()));
        if (plan.order != PassOrder::copy) {
            for (ResampleBuffers& buffers : state.workers) {
                size_buffers(plan, buffers);
            }
        }
        if (!look.identity()) {
            for (ResampleBuffers& buffers : state.workers) {
                size_looked(plan, buffers);
            }
        }
        const auto pass = pass_of(plan.order);
        const std::int64_t work =
            plan.order == PassOrder::copy ? std::int64_t{window.width} * window.height : plan.work;
        split_rows(window.height, work, [&](int worker, int begin, int end) {
            pass(PassWork{plan, state.workers[std::size_t(worker)], source, look, sink, worker}, begin, end);
            sink.run_done(worker);
        });
    }

private:
    static void (*pass_of(PassOrder order))(const PassWork&, int, int) {
        switch (order) {
            case PassOrder::copy: return copy_rows;
            case PassOrder::across_only: return across_only;
            case PassOrder::down_only: return down_only;
            case PassOrder::down_then_across: return down_then_across;
            case PassOrder::across_then_down: return across_then_down;
        }
        return copy_rows;
    }
};

void resample(const Picture& source, int width, int height, ResampleScratch& scratch, Picture& out) {
    check_sizes(source, width, height);
    if (width == source.width && height == source.height) {
        out = source;
        return;
    }
    PictureWriter pixels(width, height, out);
    PictureSink sink(pixels);
    Resampling::run(source, Look(), width, height, Rect{0, 0, width, height}, scratch, sink);
    out = std::move(pixels);
}

void resample_window(const Picture& source, const Look& look, int width, int height, const Rect& window,
                     ResampleScratch& scratch, RowSink& sink) {
    assert(source.width >= 1 && source.height >= 1);
    assert(width >= 1 && height >= 1 && within_draw_limits(width, height));
    assert(within(window, Size{width, height}));
    Resampling::run(source, look, width, height, window, scratch, sink);
}

Picture resample(const Picture& source, int width, int height) {
    ResampleScratch scratch;
    Picture out;
    resample(source, width, height, scratch, out);
    return out;
}

}  // namespace cobble
