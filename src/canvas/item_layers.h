#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "canvas/canvas_items.h"
#include "canvas/compositor.h"

namespace cobble {

// The canvas's items as the compositor's layers on a screen of a given
// ratio. A picture made at that ratio is its own layer. Texts are drawn by the
// toolkit once for each ratio, antialiased, into premultiplied pixels of their
// own. A picture made at another ratio, as those on the screen are for a
// moment after the window moved to another one, is shown at the nearest
// pixel until it is drawn anew.
class ItemLayers {
public:
    // Bottom first; valid until the next call or until an item changes.
    const std::vector<Layer>& layers(const std::vector<CanvasItem>& items, double ratio);

private:
    struct Drawn {
        std::uint64_t source = 0;  // the serial of the picture drawn, 0 for a text
        int x = 0;
        int y = 0;
        double ratio = 0;
        Rect place;
        std::uint64_t serial = 0;
        std::vector<std::uint32_t> pixels;
    };
    const Drawn& drawn(const CanvasItem& item, double ratio);

    std::vector<Layer> layers_;
    std::map<ItemId, Drawn> drawn_;
};

}  // namespace cobble
