#include "render/render.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "pixels/memory_budget.h"
#include "pixels/size_limits.h"
#include "pixels/worker_pool.h"

namespace cobble {

namespace {

// Rows straight into premultiplied words, `stride` words apart.
class WordSink final : public RowSink {
public:
    WordSink(std::uint32_t* out, std::ptrdiff_t stride, int width)
        : RowSink(Form::premultiplied_argb), out_(out), stride_(stride), width_(width) {}
    void rows(int, int y, int count, std::uint8_t** rows) override {
        for (int r = 0; r < count; ++r) {
            rows[r] = reinterpret_cast<std::uint8_t*>(out_ + std::ptrdiff_t(y + r) * stride_);
        }
    }
    void written(int, int, int) override {}
    void run_done(int) override {}
    Columns needed(int) const override { return {0, width_}; }

private:
    std::uint32_t* out_;
    std::ptrdiff_t stride_;
    int width_;
};

// Rows gathered into stripes, one per thread, each turned as soon as it is
// full, while it is in cache.
class TurnSink final : public RowSink {
public:
    TurnSink(const StripeTurn& turn, std::vector<std::vector<std::uint32_t>>& stripes)
        : RowSink(Form::premultiplied_argb),
          turn_(turn),
          reach_(turn.reach()),
          rows_(stripe_rows(reach_.width)),
          stripes_(stripes),
          workers_(std::size_t(WorkerPool::shared().width())) {
        stripes_.resize(workers_.size());
        for (auto& stripe : stripes_) {
            stripe.resize(std::size_t(rows_) * std::size_t(reach_.width));
        }
    }

    void rows(int worker, int y, int count, std::uint8_t** rows) override {
        Worker& w = workers_[std::size_t(worker)];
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
    void written(int worker, int, int count) override {
        Worker& w = workers_[std::size_t(worker)];
        w.count += count;
        if (w.count == rows_) {
            run_done(worker);
        }
    }
    void run_done(int worker) override {
        Worker& w = workers_[std::size_t(worker)];
        if (w.count > 0) {
            turn_.draw_stripe(reinterpret_cast<const std::uint8_t*>(stripes_[std::size_t(worker)].data()),
                              Rect{reach_.left, reach_.top + w.first, reach_.width, w.count});
            w.count = 0;
        }
    }
    Columns needed(int y) const override {
        const StripeTurn::Columns c = turn_.needed(reach_.top + y);
        return {c.from - reach_.left, c.to - reach_.left};
    }

private:
    struct Worker {
        int first = 0;
        int count = 0;
    };
    const StripeTurn& turn_;
    const Rect reach_;
    const int rows_;
    std::vector<std::vector<std::uint32_t>>& stripes_;
    std::vector<Worker> workers_;
};

// The angle as 0 to 359, once the sizes and the source are known to be
// drawable (see render()).
int checked_angle(const Picture& source, int width, int height, int angle) {
    angle = normalised_angle(angle);
    checked_drawn_size(width, height, angle);
    if (source.width < 1 || source.height < 1) {
        throw std::invalid_argument("render: the source picture is empty (" + size_text(source.width, source.height) +
                                    ")");
    }
    return angle;
}

// The scratch picture of a quarter turn's resampled pixels, `reach` packed.
std::uint32_t* scratch_picture(RenderScratch& scratch, const Rect& reach) {
    const std::size_t words = std::size_t(reach.width) * std::size_t(reach.height);
    if (words > scratch.resampled.capacity()) check_memory(words * 4, "the redraw's scratch picture");
    scratch.resampled.resize(words);
    return scratch.resampled.data();
}

// Whether `kept` holds `needed` of `source` resampled to `target`, resampling
// its window into it first when it did not; false when there is no room to
// keep it.
bool keep(const Picture& source, Size target, const Rect& needed, RenderScratch& scratch, KeptPicture& kept) {
    if (kept.holds(source, target, needed)) return true;
    const Rect window = KeptPicture::window_for(target, needed);
    std::uint32_t* words = kept.start(source, target, window);
    if (!words) return false;
    WordSink sink(words, window.width, window.width);
    resample_window(source, target.width, target.height, window, scratch.resample, sink);
    kept.done();
    return true;
}

// The kept pixels of `rect` into `out`, rows `stride` words apart.
void copy_kept(const KeptPicture& kept, const Rect& rect, std::uint32_t* out, std::ptrdiff_t stride) {
    for (int r = 0; r < rect.height; ++r) {
        std::memcpy(out + std::ptrdiff_t(r) * stride, kept.at(rect.left, rect.top + r), std::size_t(rect.width) * 4);
    }
}

}  // namespace

Size checked_drawn_size(int width, int height, int angle) {
    const Size size = width >= 1 && height >= 1 ? turned_size(width, height, angle) : Size{};
    if (width < 1 || height < 1 || !within_draw_limits(width, height) || !within_draw_limits(size.width, size.height)) {
        throw std::invalid_argument("render: cannot draw " + size_text(width, height) + " turned by " +
                                    std::to_string(angle) + " degrees (" + size_text(size.width, size.height) +
                                    "): a drawn picture must be at least " + size_text(1, 1) + " and at most " +
                                    draw_limits_text());
    }
    return size;
}

void render(const Picture& source, int width, int height, int angle, const Rect& region, RenderScratch& scratch,
            std::uint32_t* out, std::ptrdiff_t stride) {
    angle = checked_angle(source, width, height, angle);
    if (region.empty()) {
        return;
    }
    if (angle == 0) {
        WordSink sink(out, stride, region.width);
        resample_window(source, width, height, region, scratch.resample, sink);
        return;
    }
    if (angle % 90 == 0) {
        const Rect reach = turned_reach(width, height, angle, region);
        std::uint32_t* resampled = scratch_picture(scratch, reach);
        WordSink sink(resampled, reach.width, reach.width);
        resample_window(source, width, height, reach, scratch.resample, sink);
        quarter_turn(reinterpret_cast<const std::uint8_t*>(resampled), width, height, angle, region,
                     reinterpret_cast<std::uint8_t*>(out), stride);
        return;
    }
    const StripeTurn turn(width, height, angle, region, reinterpret_cast<std::uint8_t*>(out), stride);
    if (!turn.reach().empty()) {
        TurnSink sink(turn, scratch.stripes);
        resample_window(source, width, height, turn.reach(), scratch.resample, sink);
    }
    turn.clear_outside();
}

void render(const Picture& source, int width, int height, int angle, const Rect& region, RenderScratch& scratch,
            KeptPicture& kept, std::uint32_t* out, std::ptrdiff_t stride) {
    angle = checked_angle(source, width, height, angle);
    if (region.empty()) {
        return;
    }
    const Size target{width, height};
    if (angle % 90 == 0) {
        const Rect reach = turned_reach(width, height, angle, region);
        if (!keep(source, target, reach, scratch, kept)) {
            render(source, width, height, angle, region, scratch, out, stride);
        } else if (angle == 0) {
            copy_kept(kept, region, out, stride);
        } else {
            std::uint32_t* resampled = scratch_picture(scratch, reach);
            copy_kept(kept, reach, resampled, reach.width);
            quarter_turn(reinterpret_cast<const std::uint8_t*>(resampled), width, height, angle, region,
                         reinterpret_cast<std::uint8_t*>(out), stride);
        }
        return;
    }
    const StripeTurn turn(width, height, angle, region, reinterpret_cast<std::uint8_t*>(out), stride);
    const Rect reach = turn.reach();
    if (!reach.empty()) {
        if (!keep(source, target, reach, scratch, kept)) {
            render(source, width, height, angle, region, scratch, out, stride);
            return;
        }
        // Stripes of the kept rows, each held as all of the kept window's
        // columns, turned on every core.
        const Rect& window = kept.window();
        const int rows = stripe_rows(window.width);
        split_rows((reach.height + rows - 1) / rows, std::int64_t{region.width} * region.height * 4,
                   [&](int, int begin, int end) {
                       for (int stripe = begin; stripe < end; ++stripe) {
                           const int first = reach.top + stripe * rows;
                           turn.draw_stripe(reinterpret_cast<const std::uint8_t*>(kept.at(window.left, first)),
                                            Rect{window.left, first, window.width,
                                                 std::min(rows, reach.top + reach.height - first)});
                       }
                   });
    }
    turn.clear_outside();
}

}  // namespace cobble
