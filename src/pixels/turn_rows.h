#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/picture.h"

namespace cobble {

// The inner loop of the turn, one row at a time, with the widest vector
// instructions the processor offers, chosen at run time. Callers check sizes;
// this trusts them.

// Where the output pixels of a turned row take their colour: pixel k of the
// row sits at offset (u0 + k, v) from the output's centre; turned back it
// lands at (cx + (u cos - v sin), cy + (u sin + v cos)) in the source, which
// is rounded down to the pixel whose square holds it.
struct BackTurn {
    double cx, cy;
    double cos, sin;
};

// Copies, for `count` output pixels, the 4-byte source pixel found by `turn`,
// or four zero bytes where the point falls outside `held`: the source pixels
// that `rows` holds, `held.width` pixels a row from row `held.top` on.
void turn_row(const std::uint8_t* rows, const Rect& held, const BackTurn& turn, double u0, double v, std::uint8_t* out,
              int count);

}  // namespace cobble
