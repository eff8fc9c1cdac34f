#pragma once

#include <vector>

#include "canvas/shared_display_images.h"
#include "render/kept_picture.h"
#include "render/render.h"

namespace cobble {

class Part;

// The redraw service that parts use: the redraws that wait while redraws
// merge (MergedRedraws, Part::update_image()), and the memory the
// redraws reuse. An editor owns one beside its parts, each of which borrows
// it for its whole life, so it is made before them and goes after them.
class Redraws {
public:
    Redraws() = default;
    Redraws(const Redraws&) = delete;
    Redraws& operator=(const Redraws&) = delete;

    // Draws the waiting redraw of every part that has one, in the order they were first asked for, each once. A
    // redraw that fails leaves its part as a failed redraw does; the others
    // are drawn all the same, and the first failure is passed on.
    void flush();

    // The resampled picture kept for the next redraw (render.h), to look at.
    const KeptPicture& kept() const { return kept_; }

private:
    friend class Part;
    friend class MergedRedraws;

    // The end of merging: waiting redraws are forgotten, undrawn.
    void stop_merging();

    bool merging_ = false;
    // The parts with a waiting redraw, in the order it was first asked for.
    std::vector<Part*> waiting_parts_;

    // Memory reused from one redraw to the next, of any part: the editor
    // redraws one part at a time. One resampled picture is kept, that of the
    // part redrawn last: it is the part being moved, turned or dragged, and
    // one kept picture for all parts keeps its memory within a few canvases
    // however many parts there are.
    RenderScratch scratch_;
    KeptPicture kept_;
    // Copies of a part left where they were made share one display picture.
    SharedDisplayImages shared_;
};

}  // namespace cobble
