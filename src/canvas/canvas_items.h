#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "canvas/display_image.h"
#include "pixels/geometry.h"
#include "pixels/picture.h"

namespace cobble {

// A canvas item's id: positive, unique among the items on the canvas.
using ItemId = int;

struct TextStyle {
    std::string family;
    int point_size = 12;
    Color color;
};

// A picture centred on the item's anchor: its top-left pixel is at
// (x - w/2, y - h/2), halves rounded down, for its box's size w x h.
struct PictureItem {
    std::shared_ptr<const DisplayImage::Pixels> picture;
};

// A line of text whose top-left corner is the item's anchor; `size` is the
// rectangle its characters occupy.
struct TextItem {
    std::string text;
    TextStyle style;
    Size size;
};

struct CanvasItem {
    ItemId id = 0;
    int x = 0;  // the anchor
    int y = 0;
    std::variant<PictureItem, TextItem> content;

    // Its rectangle, in canvas pixels: what picking measures.
    Rect rect() const;
    // What a change of it must repaint: its rectangle and, for a picture in
    // device pixels, the part of a canvas pixel it may reach beyond.
    Rect painted() const;
};

// Where the held pixels of a picture item lie on a canvas of the picture's
// own ratio, in its device pixels: a picture in device pixels is centred on
// the item's rectangle to the nearest device pixel.
Rect device_place(const CanvasItem& item, const DisplayImage::Pixels& picture);

// The items in their stacking order, bottom first. Later items are drawn
// over earlier ones; a new item goes on top; an item keeps its place until it
// is raised, lowered or removed (a new picture or a move keep it). Every
// change returns the area, in canvas pixels, that it leaves to repaint; an
// id that is not on the canvas is refused with std::invalid_argument.
class CanvasItems {
public:
    struct Added {
        ItemId id;
        Rect repaint;
    };
    Added add(int x, int y, std::variant<PictureItem, TextItem> content);

    Rect set_picture(ItemId id, std::shared_ptr<const DisplayImage::Pixels> picture);
    Rect move_to(ItemId id, int x, int y);
    Rect raise_to_top(ItemId id);
    Rect lower_to_bottom(ItemId id);
    Rect remove(ItemId id);

    const CanvasItem& item(ItemId id) const;
    bool has(ItemId id) const;
    const std::vector<CanvasItem>& items() const { return items_; }

private:
    std::vector<CanvasItem>::iterator find(ItemId id);
    std::vector<CanvasItem>::const_iterator find(ItemId id) const;

    std::vector<CanvasItem> items_;  // bottom of the stacking order first
    ItemId last_id_ = 0;
};

}  // namespace cobble
