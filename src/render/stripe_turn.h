#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/geometry.h"

namespace cobble {

// The pixels of `region` (within the turned box) of the turn of a picture by
// an angle that is not a multiple of 90, fed the source a stripe of rows at a
// time, so that a redraw can turn rows while they are still in cache from
// being made. Each pixel of the region is written once: draw_stripe() writes
// those whose centre turns back into its rows (the stripes holding the first
// and the last row of reach() also own the points beyond, which are
// transparent), and clear_outside() those where no source can show. A pixel
// is the same whatever the region. Different stripes and different output
// rows may be drawn at the same time on several threads.
//
// Every pixel goes to `out`, which holds region.height rows of `stride`
// pixels, starting at the region's top-left pixel.
class StripeTurn {
public:
    // For a source of size `source`, turned by `angle` degrees (1 to 359).
    // The sizes are checked by the caller.
    StripeTurn(Size source, int angle, const Rect& region);

    // The source rows and columns that the region's pixels can read: a
    // rectangle within the source, empty when the region shows none of it.
    // It may hold a few pixels more than they read.
    const Rect& reach() const { return reach_; }

    struct Columns {
        int from = 0;
        int to = 0;
    };
    // The columns of source row y (within reach()) that the region's pixels
    // can read, from .. to - 1: the rest of the row may hold anything.
    Columns needed(int y) const { return needed_[std::size_t(y - reach_.top)]; }

    // Clears the pixels to the left and the right of those where the source
    // may show, with the rows split over the cores.
    void clear_outside(std::uint8_t* out, std::ptrdiff_t stride) const;

    // Writes the region's pixels whose source lies in the rows of `held`,
    // whose pixels `rows` holds, held.width a row. Its columns hold at least
    // those of reach().
    void draw_stripe(const std::uint8_t* rows, const Rect& held, std::uint8_t* out, std::ptrdiff_t stride) const;

    // draw_stripe() for every row of reach(), a stripe at a time with the
    // stripes split over the cores, from `pixels`, which holds `held` (at
    // least the rows and columns of reach()), held.width a row from its
    // top-left pixel.
    void draw_reach(const std::uint8_t* pixels, const Rect& held, std::uint8_t* out, std::ptrdiff_t stride) const;

    // How many rows of `width` pixels make a stripe that stays in a core's cache.
    static int stripe_rows(int width);

private:
    double v_of(int oy) const { return oy + 0.5 - size_.height / 2.0; }
    Columns find_columns(int oy) const;
    void clear_outside(int begin, int end, std::uint8_t* out, std::ptrdiff_t stride) const;
    int first_column_beyond(double row_limit, Columns columns, double v) const;

    int width_;
    int height_;
    Rect region_;
    Size size_;
    double cos_;
    double sin_;
    double inverse_sin_;
    double u0_;
    Rect reach_;
    std::vector<Columns> columns_;  // of each row of the region, where the source may show
    std::vector<Columns> needed_;   // of each row of the reach
};

}  // namespace cobble
