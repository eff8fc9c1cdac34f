/*
 * Keeps the items in one vector whose order is the stacking order, so raising, lowering and
 * removing are moves within it. A change first looks its item up with find(), which throws on an
 * unknown id before anything is altered. Rectangles are worked out from the anchor and the content
 * on each request, never stored, which lets a change measure the item before and after and return
 * the area that covers both.
 */
#include "canvas/canvas_items.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "canvas/compositor.h"
#include "pixels/geometry.h"

namespace cobble {

Rect CanvasItem::rect() const {
    if (const auto* text = std::get_if<TextItem>(&content)) return {x, y, text->size.width, text->size.height};
    const auto& picture = std::get<PictureItem>(content).picture;
    const int width = picture ? picture->box.width : 0;
    const int height = picture ? picture->box.height : 0;
    // Integer division drops the half: a 5 x 3 picture anchored at (10, 10) has its top-left at
    // (8, 9).
    return {x - width / 2, y - height / 2, width, height};
}

Rect CanvasItem::painted() const {
    const Rect r = rect();
    const auto* picture = std::get_if<PictureItem>(&content);
    if (!picture || !picture->picture || picture->picture->box.ratio == 1) return r;
    return {r.left - 1, r.top - 1, r.width + 2, r.height + 2};
}

Rect device_place(const CanvasItem& item, const DisplayImage::Pixels& picture) {
    const Rect r = item.rect();
    const double ratio = picture.box.ratio;
    // device_start() places the whole picture, and the shown offset then leads to the held pixels:
    // a start of 30 with shown.left 4 gives 34.
    return {device_start(r.left, r.width, picture.width, ratio) + picture.shown.left,
            device_start(r.top, r.height, picture.height, ratio) + picture.shown.top, picture.shown.width,
            picture.shown.height};
}

CanvasItems::Added CanvasItems::add(int x, int y, std::variant<PictureItem, TextItem> content) {
    // Ids only count up from 1 and are not reused after a removal; stopping at the largest int
    // keeps the increment from overflowing.
    if (last_id_ == std::numeric_limits<ItemId>::max()) throw std::runtime_error("canvas item ids exhausted");
    items_.push_back(CanvasItem{++last_id_, x, y, std::move(content)});
    return {last_id_, items_.back().painted()};
}

Rect CanvasItems::set_picture(ItemId id, std::shared_ptr<const DisplayImage::Pixels> picture) {
    auto it = find(id);
    auto* item = std::get_if<PictureItem>(&it->content);
    if (!item) throw std::invalid_argument("canvas item " + std::to_string(id) + " is a text, not a picture");
    const Rect before = it->painted();
    item->picture = std::move(picture);
    // The old area counts too, since a smaller picture uncovers what lay under the previous one.
    return bounding(before, it->painted());
}

Rect CanvasItems::move_to(ItemId id, int x, int y) {
    auto it = find(id);
    const Rect before = it->painted();
    it->x = x;
    it->y = y;
    return bounding(before, it->painted());
}

Rect CanvasItems::raise_to_top(ItemId id) {
    auto it = find(id);
    // The items above move down one place and keep their order: raising B in A B C D gives A C D
    // B.
    std::rotate(it, it + 1, items_.end());
    return items_.back().painted();
}

Rect CanvasItems::lower_to_bottom(ItemId id) {
    auto it = find(id);
    std::rotate(items_.begin(), it, it + 1);
    return items_.front().painted();
}

Rect CanvasItems::remove(ItemId id) {
    auto it = find(id);
    // Measured first, because erasing ends the iterator's validity.
    const Rect before = it->painted();
    items_.erase(it);
    return before;
}

// The reference points into the vector, so adding, removing or restacking items can leave it
// dangling or on another item.
const CanvasItem& CanvasItems::item(ItemId id) const { return *find(id); }

bool CanvasItems::has(ItemId id) const {
    return std::any_of(items_.begin(), items_.end(), [id](const CanvasItem& item) { return item.id == id; });
}

namespace {

// The item of `id` in `items`, refused when there is none.
template <typename Items>
auto find_item(Items& items, ItemId id) {
    auto it = std::find_if(items.begin(), items.end(), [id](const CanvasItem& item) { return item.id == id; });
    if (it == items.end()) throw std::invalid_argument("no canvas item " + std::to_string(id));
    return it;
}

}  // namespace

std::vector<CanvasItem>::iterator CanvasItems::find(ItemId id) { return find_item(items_, id); }

std::vector<CanvasItem>::const_iterator CanvasItems::find(ItemId id) const { return find_item(items_, id); }

}  // namespace cobble
