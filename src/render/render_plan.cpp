/*
 * Settles a redraw's geometry before any pixel is made: the constructor checks the target and its
 * turned box, classes the angle, then lets the matching turn object work out which resampled
 * pixels the region needs.
 */
#include "render/render_plan.h"

#include <stdexcept>
#include <string>

#include "pixels/size_limits.h"
#include "render/turned_size.h"

namespace cobble {

namespace {

// The box of `target` turned by `angle`, when both are drawable.
Size checked_box(Size target, int angle) {
    assert(angle >= 0 && angle < 360);
    const int width = target.width;
    const int height = target.height;
    // A target below one pixel never reaches turned_size(); an empty Size takes the box's place in
    // the message.
    const Size size = width >= 1 && height >= 1 ? turned_size(width, height, angle) : Size{};
    if (width < 1 || height < 1 || !within_draw_limits(width, height) || !within_draw_limits(size.width, size.height)) {
        throw std::invalid_argument("render: cannot draw " + size_text(width, height) + " turned by " +
                                    std::to_string(angle) + " degrees (" + size_text(size.width, size.height) +
                                    "): a drawn picture must be at least " + size_text(1, 1) + " and at most " +
                                    draw_limits_text());
    }
    return size;
}

TurnKind kind_of(int angle) {
    // Zero must be tested first, since 0 % 90 is also 0; 270 gives quarter, 45 gives free.
    return angle == 0 ? TurnKind::none : angle % 90 == 0 ? TurnKind::quarter : TurnKind::free;
}

}  // namespace

RenderPlan::RenderPlan(Size source, Size target, int angle, const Rect& region)
    : source_(source), target_(target), box_(checked_box(target, angle)), region_(region), turn_(kind_of(angle)) {
    if (source.width < 1 || source.height < 1) {
        throw std::invalid_argument("render: the source picture is empty (" + size_text(source.width, source.height) +
                                    ")");
    }
    // Neither turn is built for an empty region, so quarter_turn() and stripe_turn() must not be
    // called on such a plan.
    if (region.empty()) {
        return;
    }
    switch (turn_) {
        case TurnKind::none: reach_ = region; break;
        // emplace() returns the stored turn, which stays in the plan for quarter_turn() to hand
        // out.
        case TurnKind::quarter: reach_ = quarter_.emplace(target, angle, region).reach(); break;
        case TurnKind::free: reach_ = stripe_.emplace(target, angle, region).reach(); break;
    }
}

}  // namespace cobble
