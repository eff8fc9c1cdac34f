#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pixels/geometry.h"
#include "pixels/look.h"
#include "pixels/picture.h"

namespace cobble {

// The resampled pixels a redraw made last, kept so that the next redraw of
// the same source pixels through the same look at the same target size only
// turns and places them:
// a move, a drag step or a turn then resamples nothing. What is kept is the
// resampler's own result for a window of the target, so a redraw from it is
// bit for bit one from scratch.
//
// A target of up to whole_target_pixels is kept whole, so that no move of a
// part that lies on the canvas ever leaves it. A larger one (an enlarged
// part) is kept as the window a redraw needs with `margin` target pixels
// more on each side; a move that needs pixels beyond it resamples anew. The
// memory therefore stays within a few canvases at the screen's resolution.
//
// Making the window costs its pixels, where a redraw alone resamples only
// those its region reads (a part turned by 30 degrees across the canvas reads
// a slanted band, a third of its box). A redraw that reads much less than the
// window is not kept the first time its target is asked for, only when the
// next redraw asks for it again: presses that change the size one after the
// other then each cost their own region, and the first move or turn after
// them makes the window.
class KeptPicture {
public:
    static constexpr std::int64_t whole_target_pixels = std::int64_t{1} << 21;
    static constexpr int margin = 256;
    // A window of up to this many times the pixels its redraw reads is made
    // the first time.
    static constexpr double made_at_once = 1.25;

    // Whether the pixels of `needed` (within the target) of `source` through
    // `look` resampled to `target` are kept.
    bool holds(const Picture& source, const Look& look, Size target, const Rect& needed) const;

    // The window to keep for a redraw that needs `needed` of `target`.
    static Rect window_for(Size target, const Rect& needed);

    // Whether to make `window` of `source` through `look` resampled to
    // `target` for a redraw that reads `read` pixels of it: when the window
    // is at most made_at_once times that, or when the redraw before, not
    // held either, asked for the very same target. Remembers the ask.
    bool worth_making(const Picture& source, const Look& look, Size target, const Rect& window, std::int64_t read);

    // Memory for `window` of `source` through `look` resampled to `target`, window.width
    // words a row, to be written and then marked done(); what was kept is
    // forgotten. Null, with nothing kept, when the memory budget has no room
    // for it (memory_budget.h): a kept picture is only worth its memory while
    // there is room.
    std::uint32_t* start(const Picture& source, const Look& look, Size target, const Rect& window);
    // The memory start() gave now holds its pixels.
    void done();

    // The kept window, within the target, and its pixels, window().width words
    // a row from its top-left pixel.
    const Rect& window() const { return window_; }
    const std::uint32_t* pixels() const { return pixels_.get(); }
    // The pixel at (x, y) of the target, which lies in window().
    const std::uint32_t* at(int x, int y) const {
        return pixels_.get() + std::ptrdiff_t(y - window_.top) * window_.width + (x - window_.left);
    }

    // Forgets what is kept and gives its memory back.
    void release();

private:
    // What a window is resampled from: the source's pixels (serial 0 for
    // none), through a look, to a target size.
    struct Made {
        std::uint64_t serial = 0;
        Size source;
        Look look;
        Size target;
        friend bool operator==(const Made&, const Made&) = default;
    };
    static Made made_of(const Picture& source, const Look& look, Size target);

    Made kept_;     // of the kept window; serial 0 while nothing is kept
    Made pending_;  // of the one being written
    Made asked_;    // by the last redraw that found nothing kept
    Rect window_;
    // Fresh memory, written before it is read (allocate_words()).
    std::shared_ptr<std::uint32_t[]> pixels_;
    std::size_t capacity_ = 0;
};

}  // namespace cobble
