#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/geometry.h"

namespace cobble {

// The pixels of `region` (within the turned box) of a quarter turn (0, 90,
// 180 or 270 degrees) of a picture of size `source`: each pixel moves
// exactly, so the turn is told only where the region's pixels come from.
class QuarterTurn {
public:
    QuarterTurn(Size source, int angle, const Rect& region);

    // The source pixels the region's pixels come from, exactly those: empty
    // when the region is.
    const Rect& reach() const { return reach_; }

    // Writes the region's pixels from those of reach(), which `source` holds
    // packed, into `out`, rows `stride` pixels apart, from the region's
    // top-left pixel. 4-byte pixels of any layout; the rows are split over the
    // cores.
    void draw(const std::uint8_t* source, std::uint8_t* out, std::ptrdiff_t stride) const;

private:
    Size source_;
    int angle_;
    Rect region_;
    Rect reach_;
};

}  // namespace cobble
