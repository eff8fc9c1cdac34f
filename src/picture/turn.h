#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/picture.h"

namespace cobble {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The size of a `width` x `height` picture turned by `angle` degrees: for 90
// and 270 the sides swap; for other angles other than 0 and 180, the span of
// the four turned corners with the lowest coordinate rounded down and the
// highest rounded up.
Size turned_size(int width, int height, int angle);

// turned_size(), or std::invalid_argument naming the sizes when the turned
// picture would be over the limits of size_limits.h.
Size checked_turned_size(int width, int height, int angle);

// Turns `source` by `angle` degrees (0 to 359) counter-clockwise on screen
// about its centre, into a picture of turned_size(). Quarter turns move pixels
// exactly; other angles take, for each output pixel, the source pixel whose
// square holds the output pixel's centre turned back (nearest neighbour), and
// (0, 0, 0, 0) where that point falls outside the source. Throws like
// checked_turned_size().
Picture turn(const Picture& source, int angle);

// The turn by an angle that is not a multiple of 90, fed its source a stripe
// of rows at a time, so that a redraw can turn rows while they are still in
// cache from being made. Each output pixel is written once: draw_stripe()
// writes those whose centre turns back into its rows (the stripes holding the
// first and the last row also own the points just beyond the source, which
// are transparent), and clear_outside() those where no source can show.
// Different stripes and different output rows may be drawn at the same time on
// several threads.
class StripeTurn {
public:
    // For a `width` x `height` source, into `out`, which holds turned_size()
    // rows of `stride` pixels. The size is checked by the caller.
    StripeTurn(int width, int height, int angle, std::uint8_t* out, std::ptrdiff_t stride);

    Size size() const { return size_; }

    // Clears the pixels to the left and the right of those where the source
    // may show, with the rows split over the cores.
    void clear_outside() const;

    // Writes the output pixels whose source lies in rows first .. first +
    // count - 1, which `rows` holds, `width` pixels each.
    void draw_stripe(const std::uint8_t* rows, int first, int count) const;

private:
    struct Columns {
        int from = 0;
        int to = 0;
    };
    double v_of(int oy) const { return oy + 0.5 - size_.height / 2.0; }
    Columns find_columns(int oy) const;
    void clear_outside(int begin, int end) const;
    int first_column_beyond(double row_limit, Columns columns, double v) const;

    int width_;
    int height_;
    std::uint8_t* out_;
    std::ptrdiff_t stride_;
    Size size_;
    double cos_;
    double sin_;
    double inverse_sin_;
    double u0_;
    std::vector<Columns> columns_;  // of each output row, where the source may show
};

// How many rows of `width` pixels make a stripe that stays in a core's cache.
int stripe_rows(int width);

// turn() between buffers of 4-byte pixels of any layout (RGBA bytes or ARGB
// words alike): `source` holds `width` x `height` pixels in packed rows, `out`
// receives turned_size() pixels in rows of `stride` pixels. The angle is 1 to
// 359, its size checked by the caller.
void turn_pixels(const std::uint8_t* source, int width, int height, int angle, std::uint8_t* out,
                 std::ptrdiff_t stride);

}  // namespace cobble
