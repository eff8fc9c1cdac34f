#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels/geometry.h"
#include "pixels/picture.h"

namespace cobble {

// An angle in degrees as 0 to 359.
int normalised_angle(int angle);

// The size of a `width` x `height` picture turned by `angle` degrees: for 90
// and 270 the sides swap; for other angles other than 0 and 180, the span of
// the four turned corners with the lowest coordinate rounded down and the
// highest rounded up.
Size turned_size(int width, int height, int angle);

// turned_size(), or std::invalid_argument naming the sizes when the turned
// picture would be over the limits of a picture in size_limits.h.
Size checked_turned_size(int width, int height, int angle);

// Turns `source` by `angle` degrees counter-clockwise on screen about its
// centre, into a picture of turned_size(). Quarter turns move pixels exactly;
// other angles take, for each output pixel, the source pixel whose square
// holds the output pixel's centre turned back (nearest neighbour), and (0, 0,
// 0, 0) where that point falls outside the source. Throws like
// checked_turned_size().
Picture turn(const Picture& source, int angle);

// The source pixels that the pixels of `region` (within the turned box) of a
// `width` x `height` picture turned by `angle` take their colour from: a
// rectangle within the source, empty when the region shows none of it. Exact
// for quarter turns; for other angles it may hold a few pixels more.
Rect turned_reach(int width, int height, int angle, const Rect& region);

// The pixels of `region` of the turn by an angle that is not a multiple of
// 90, fed the source a stripe of rows at a time, so that a redraw can turn
// rows while they are still in cache from being made. Each pixel of the
// region is written once: draw_stripe() writes those whose centre turns back
// into its rows (the stripes holding the first and the last row of reach()
// also own the points beyond, which are transparent), and clear_outside()
// those where no source can show. A pixel is the same whatever the region.
// Different stripes and different output rows may be drawn at the same time
// on several threads.
class StripeTurn {
public:
    // For a `width` x `height` source, into `out`, which holds region.height
    // rows of `stride` pixels, starting at the region's top-left pixel. The
    // size is checked by the caller.
    StripeTurn(int width, int height, int angle, const Rect& region, std::uint8_t* out, std::ptrdiff_t stride);

    // The source rows and columns that draw_stripe() must be given.
    Rect reach() const { return reach_; }

    struct Columns {
        int from = 0;
        int to = 0;
    };
    // The columns of source row y (within reach()) that the region's pixels
    // can read, from .. to - 1: the rest of the row may hold anything.
    Columns needed(int y) const { return needed_[std::size_t(y - reach_.top)]; }

    // Clears the pixels to the left and the right of those where the source
    // may show, with the rows split over the cores.
    void clear_outside() const;

    // Writes the region's pixels whose source lies in the rows of `held`,
    // whose pixels `rows` holds, held.width a row. Its columns hold at least
    // those of reach().
    void draw_stripe(const std::uint8_t* rows, const Rect& held) const;

private:
    double v_of(int oy) const { return oy + 0.5 - size_.height / 2.0; }
    Columns find_columns(int oy) const;
    void clear_outside(int begin, int end) const;
    int first_column_beyond(double row_limit, Columns columns, double v) const;

    int width_;
    int height_;
    Rect region_;
    std::uint8_t* out_;
    std::ptrdiff_t stride_;
    Size size_;
    double cos_;
    double sin_;
    double inverse_sin_;
    double u0_;
    Rect reach_;
    std::vector<Columns> columns_;  // of each row of the region, where the source may show
    std::vector<Columns> needed_;   // of each row of the reach
};

// How many rows of `width` pixels make a stripe that stays in a core's cache.
int stripe_rows(int width);

// The pixels of `region` of a quarter turn (`angle` 0, 90, 180 or 270) of a
// `width` x `height` picture, from the pixels of turned_reach() that
// `source` holds (packed rows), into `out`, rows `stride` pixels apart,
// starting at the region's top-left pixel. 4-byte pixels of any layout.
void quarter_turn(const std::uint8_t* source, int width, int height, int angle, const Rect& region, std::uint8_t* out,
                  std::ptrdiff_t stride);

}  // namespace cobble
