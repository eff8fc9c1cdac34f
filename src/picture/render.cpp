/*
 * Redraws a region of a resampled, turned picture as premultiplied words, and works out which part
 * of a placed picture lies on the canvas. The angle picks one of three paths. Unturned rows are
 * resampled directly into the output; quarter turns resample into a scratch picture that is then
 * turned whole; other angles gather rows into one stripe per lane and turn each stripe as it
 * fills. In each path the resampler pushes rows into a RowSink, asking it for row addresses first
 * and reporting the rows once they are written.
 */
#include "picture/render.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "picture/memory_budget.h"
#include "picture/size_limits.h"
#include "picture/worker_pool.h"

namespace cobble {

namespace {

// Rows straight into premultiplied words, `stride` words apart.
class WordSink final : public RowSink {
public:
    WordSink(std::uint32_t* out, std::ptrdiff_t stride, int width)
        : RowSink(Form::premultiplied_argb), out_(out), stride_(stride), width_(width) {}
    // The addresses handed out lie in the output itself, so written() and run_done() have nothing
    // left to do.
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
    // `turn` and `stripes` are only borrowed and must outlive the sink. The stripes belong to the
    // caller's scratch, so their memory is reused by the next redraw.
    TurnSink(const StripeTurn& turn, std::vector<std::vector<std::uint32_t>>& stripes)
        : RowSink(Form::premultiplied_argb),
          turn_(turn),
          reach_(turn.reach()),
          rows_(stripe_rows(reach_.width)),
          stripes_(stripes),
          lanes_(std::size_t(WorkerPool::shared().width())) {
        stripes_.resize(lanes_.size());
        for (auto& stripe : stripes_) {
            stripe.resize(std::size_t(rows_) * std::size_t(reach_.width));
        }
    }

    void rows(int lane, int y, int count, std::uint8_t** rows) override {
        Lane& l = lanes_[std::size_t(lane)];
        // A group must lie in one stripe. With 30 rows to a stripe and 28 held, a group of 4 does
        // not fit, so the 28 are turned first and the group starts the stripe anew.
        if (l.count + count > rows_) {
            run_done(lane);
        }
        // Only the first row's position is kept: the rows of a stripe must follow one another
        // without gaps. The resampler ends each range of rows with run_done(), so a new range
        // starts with an empty stripe.
        if (l.count == 0) {
            l.first = y;
        }
        for (int r = 0; r < count; ++r) {
            rows[r] = reinterpret_cast<std::uint8_t*>(stripes_[std::size_t(lane)].data() +
                                                      std::size_t(l.count + r) * std::size_t(reach_.width));
        }
    }
    void written(int lane, int, int count) override {
        Lane& l = lanes_[std::size_t(lane)];
        // The count moves on here and not in rows(), so a stripe is never turned with rows that
        // have been handed out but not yet filled.
        l.count += count;
        if (l.count == rows_) {
            run_done(lane);
        }
    }
    void run_done(int lane) override {
        Lane& l = lanes_[std::size_t(lane)];
        // A stripe that filled up exactly has already been turned by written(), so the call at the
        // end of the range may find nothing to do.
        if (l.count > 0) {
            turn_.draw_stripe(reinterpret_cast<const std::uint8_t*>(stripes_[std::size_t(lane)].data()),
                              Rect{reach_.left, reach_.top + l.first, reach_.width, l.count});
            l.count = 0;
        }
    }
    Columns needed(int y) const override {
        // Rows and columns are counted from the reach's corner on the resampler's side, but from
        // the whole picture's on the turn's. With reach_.left at 40, columns 50 to 70 become 10 to
        // 30.
        const StripeTurn::Columns c = turn_.needed(reach_.top + y);
        return {c.from - reach_.left, c.to - reach_.left};
    }

private:
    struct Lane {
        int first = 0;
        int count = 0;
    };
    const StripeTurn& turn_;
    const Rect reach_;
    const int rows_;
    std::vector<std::vector<std::uint32_t>>& stripes_;
    std::vector<Lane> lanes_;
};

}  // namespace

Rect visible_region(Size box, int x, int y, Size canvas) {
    // Halving rounds down: a box 5 wide centred at x = 10 starts at 8 and covers 8 to 12. The
    // 64-bit subtraction cannot overflow for extreme positions.
    return visible_region_at(box, std::int64_t{x} - box.width / 2, std::int64_t{y} - box.height / 2, canvas);
}

Rect visible_region_at(Size box, std::int64_t left, std::int64_t top, Size canvas) {
    // The result is counted from the box's corner, not the canvas's. A box 100 wide at left = -30
    // on a canvas 50 wide gives 30 to 80.
    const std::int64_t from_x = std::clamp<std::int64_t>(-left, 0, box.width);
    // Using from_x as the lower bound keeps the width from going negative: a box wholly off the
    // canvas comes out empty.
    const std::int64_t to_x = std::clamp<std::int64_t>(canvas.width - left, from_x, box.width);
    const std::int64_t from_y = std::clamp<std::int64_t>(-top, 0, box.height);
    const std::int64_t to_y = std::clamp<std::int64_t>(canvas.height - top, from_y, box.height);
    return {int(from_x), int(from_y), int(to_x - from_x), int(to_y - from_y)};
}

Size checked_drawn_size(int width, int height, int angle) {
    // Sizes below 1 never reach turned_size(); they are reported with an empty turned size
    // instead.
    const Size size = width >= 1 && height >= 1 ? turned_size(width, height, angle) : Size{};
    if (width < 1 || height < 1 || !within_draw_limits(width, height) ||
        !within_draw_limits(size.width, size.height)) {
        throw std::invalid_argument("render: cannot draw " + size_text(width, height) + " turned by " +
                                    std::to_string(angle) + " degrees (" + size_text(size.width, size.height) +
                                    "): a drawn picture must be at least " + size_text(1, 1) + " and at most " +
                                    draw_limits_text());
    }
    return size;
}

void render(const Picture& source, int width, int height, int angle, const Rect& region, RenderScratch& scratch,
            std::uint32_t* out, std::ptrdiff_t stride) {
    angle = normalised_angle(angle);
    checked_drawn_size(width, height, angle);
    if (source.width < 1 || source.height < 1) {
        throw std::invalid_argument("render: the source picture is empty (" + size_text(source.width, source.height) +
                                    ")");
    }
    // Comes after the checks, so bad sizes throw even when there is nothing to draw.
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
        const std::size_t words = std::size_t(reach.width) * std::size_t(reach.height);
        // The budget is asked only when the buffer has to grow, and before it does. A reach of
        // 1000 x 500 is 500000 words, or 2000000 bytes.
        if (words > scratch.resampled.capacity()) check_memory(words * 4, "the redraw's scratch picture");
        scratch.resampled.resize(words);
        // Rows are packed without gaps, the reach's width serving as the stride.
        WordSink sink(scratch.resampled.data(), reach.width, reach.width);
        resample_window(source, width, height, reach, scratch.resample, sink);
        quarter_turn(reinterpret_cast<const std::uint8_t*>(scratch.resampled.data()), width, height, angle, region,
                     reinterpret_cast<std::uint8_t*>(out), stride);
        return;
    }
    const StripeTurn turn(width, height, angle, region, reinterpret_cast<std::uint8_t*>(out), stride);
    // An empty reach means no source pixel is read, so both the stripes and the resampling are
    // skipped; clear_outside() still runs.
    if (!turn.reach().empty()) {
        TurnSink sink(turn, scratch.stripes);
        resample_window(source, width, height, turn.reach(), scratch.resample, sink);
    }
    turn.clear_outside();
}

}  // namespace cobble
