/*
 * Collects each worker's rows in that worker's own stripe and draws the stripe when it is full,
 * when the next rows would not fit, or when the run ends. Workers need no lock, since they share
 * no stripe and different stripes write different output pixels.
 */
#include "render/turn_sink.h"

#include "pixels/worker_pool.h"

namespace cobble {

TurnSink::TurnSink(const StripeTurn& turn, std::vector<std::vector<std::uint32_t>>& stripes, std::uint8_t* out,
                   std::ptrdiff_t stride)
    : RowSink(Form::premultiplied_argb),
      turn_(turn),
      reach_(turn.reach()),
      rows_(StripeTurn::stripe_rows(reach_.width)),
      stripes_(stripes),
      workers_(std::size_t(WorkerPool::shared().width())),
      out_(out),
      stride_(stride) {
    stripes_.resize(workers_.size());
    for (auto& stripe : stripes_) {
        stripe.resize(std::size_t(rows_) * std::size_t(reach_.width));
    }
}

void TurnSink::rows(int worker, int y, int count, std::uint8_t** rows) {
    Worker& w = workers_[std::size_t(worker)];
    // A group must lie in one stripe: with 131 rows a stripe and groups of 4, the stripe is drawn
    // at 128. An empty one always fits a group, as stripe_rows() gives at least 4.
    if (w.count + count > rows_) {
        run_done(worker);
    }
    if (w.count == 0) {
        w.first = y;
    }
    for (int r = 0; r < count; ++r) {
        rows[r] = reinterpret_cast<std::uint8_t*>(stripes_[std::size_t(worker)].data() +
                                                  std::size_t(w.count + r) * std::size_t(reach_.width));
    }
}

void TurnSink::written(int worker, int, int count) {
    Worker& w = workers_[std::size_t(worker)];
    // Only the first row's y is kept, so rows must follow on without gaps until run_done() empties
    // the stripe.
    w.count += count;
    if (w.count == rows_) {
        run_done(worker);
    }
}

void TurnSink::run_done(int worker) {
    Worker& w = workers_[std::size_t(worker)];
    if (w.count > 0) {
        turn_.draw_stripe(reinterpret_cast<const std::uint8_t*>(stripes_[std::size_t(worker)].data()),
                          Rect{reach_.left, reach_.top + w.first, reach_.width, w.count}, out_, stride_);
        w.count = 0;
    }
}

RowSink::Columns TurnSink::needed(int y) const {
    // Window row 0 is the reach's top row; with the reach's left at 40, source columns 50 to 90
    // become 10 to 50.
    const StripeTurn::Columns c = turn_.needed(reach_.top + y);
    return {c.from - reach_.left, c.to - reach_.left};
}

}  // namespace cobble
