#pragma once

#include "picture/redraws.h"

namespace cobble {

// While one lives, the redraws of the parts that borrow `redraws` merge (see
// Part::update_image()): the editor holds one while it runs, so that input
// that arrives during a redraw changes the parts at once and is shown by one
// redraw of each part at Redraws::flush(). One at a time for each service.
class MergedRedraws {
public:
    explicit MergedRedraws(Redraws& redraws);
    ~MergedRedraws();
    MergedRedraws(const MergedRedraws&) = delete;
    MergedRedraws& operator=(const MergedRedraws&) = delete;

private:
    Redraws& redraws_;
};

}  // namespace cobble
