/*
 * Turns a whole picture by one of three routes: angle 0 returns a copy, other multiples of 90 go
 * to QuarterTurn, and the rest go through StripeTurn. Both turning routes check the turned size
 * first and then draw straight into the output's memory.
 */
#include "render/turn.h"

#include <cassert>
#include <stdexcept>
#include <string>

#include "pixels/size_limits.h"
#include "render/quarter_turn.h"
#include "render/stripe_turn.h"
#include "render/turned_size.h"

namespace cobble {

namespace {

Size checked_turned_size(int width, int height, int angle) {
    const Size size = turned_size(width, height, angle);
    // Tested before turn() makes the output picture, so a result over the limits throws first.
    if (!within_size_limits(size.width, size.height)) {
        throw std::invalid_argument("turn: " + size_text(width, height) + " turned by " + std::to_string(angle) +
                                    " degrees would be " + size_text(size.width, size.height) + ", over the limit of " +
                                    size_limits_text());
    }
    return size;
}

}  // namespace

// The whole box is one region, and its reach the whole source.
Picture turn(const Picture& source, int angle) {
    assert(angle >= 0 && angle < 360);
    if (angle == 0) {
        return source;
    }
    const Size size = checked_turned_size(source.width, source.height, angle);
    PictureWriter out(size.width, size.height);
    const Size from{source.width, source.height};
    const Rect whole{0, 0, size.width, size.height};
    // Quarter turns must leave here: StripeTurn asserts that its angle is no multiple of 90.
    if (angle % 90 == 0) {
        QuarterTurn(from, angle, whole).draw(source.rgba.data(), out.data(), size.width);
        return out;
    }
    const StripeTurn turn(from, angle, whole);
    turn.clear_outside(out.data(), size.width);
    turn.draw_reach(source.rgba.data(), Rect{0, 0, source.width, source.height}, out.data(), size.width);
    return out;
}

}  // namespace cobble
