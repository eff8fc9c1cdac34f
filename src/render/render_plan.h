#pragma once

#include <cassert>
#include <optional>

#include "pixels/geometry.h"
#include "render/quarter_turn.h"
#include "render/stripe_turn.h"

namespace cobble {

// How the resampled picture is turned: not at all, by a quarter turn (pixels
// move exactly), or by a free angle (stripes of rows turned as they come).
enum class TurnKind { none, quarter, free };

// What one redraw of a region does, from the sizes alone, worked out once
// before any pixel is made: a `source`-sized picture resampled to `target`,
// turned by `angle` degrees (0 to 359) into its box, of which the pixels of
// `region` (within the box) are drawn. It knows the turn and the reach, the
// pixels of the resampled picture that the region's pixels are made from.
class RenderPlan {
public:
    // Throws std::invalid_argument naming the sizes when the target or its
    // turned box is below one pixel or over the limit of a drawn picture
    // (size_limits.h), or when the source is empty.
    RenderPlan(Size source, Size target, int angle, const Rect& region);

    Size source() const { return source_; }
    Size target() const { return target_; }
    Size box() const { return box_; }
    const Rect& region() const { return region_; }
    TurnKind turn() const { return turn_; }

    // Within the target; empty when the region is, or shows none of the
    // picture. For a free angle it may hold a few pixels more than the region
    // reads.
    const Rect& reach() const { return reach_; }

    // The turn of a region that is not empty, by a quarter turn or a free
    // angle as turn() says.
    const QuarterTurn& quarter_turn() const {
        assert(quarter_);
        return *quarter_;
    }
    const StripeTurn& stripe_turn() const {
        assert(stripe_);
        return *stripe_;
    }

private:
    Size source_;
    Size target_;
    Size box_;
    Rect region_;
    TurnKind turn_;
    Rect reach_;
    std::optional<QuarterTurn> quarter_;
    std::optional<StripeTurn> stripe_;
};

}  // namespace cobble
