/*
 * Makes the list of layers for a set of canvas items. layers() passes on the pixels of pictures
 * made at the wanted ratio and sends texts and other pictures to drawn(), which keeps its own
 * pixels for each item id and reuses them while the picture's serial, the position and the ratio
 * stay the same. The layers point into those kept pixels or into the pictures, without copying
 * either.
 */
#include "canvas/item_layers.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <set>

#include "pixels/next_serial.h"

namespace cobble {

namespace {

void draw_text(const CanvasItem& item, const TextItem& text, double ratio, Rect& place,
               std::vector<std::uint32_t>& pixels) {
    place = scaled_cover(item.rect(), ratio);
    // Starts fully transparent; the image below wraps this memory, so the painter writes straight
    // into `pixels`.
    pixels.assign(std::size_t(place.width) * std::size_t(place.height), 0);
    if (place.empty()) return;
    QImage image(reinterpret_cast<uchar*>(pixels.data()), place.width, place.height, qsizetype(place.width) * 4,
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that it works in canvas pixels. At ratio 1.5 an item at x =
    // 3 starts at device pixel 4.5; with place.left 4 the shift below is 3 - 4 / 1.5, a third of a
    // canvas pixel or half a device pixel.
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    // The item's corner, in the picture's canvas pixels, where it lies between device pixels.
    painter.translate(item.x - place.left / ratio, item.y - place.top / ratio);
    painter.setFont(QFont(QString::fromStdString(text.style.family), text.style.point_size));
    painter.setPen(QColor(text.style.color.r, text.style.color.g, text.style.color.b, text.style.color.a));
    painter.drawText(QRectF(0, 0, text.size.width, text.size.height), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     QString::fromStdString(text.text));
}

// Each device pixel at `ratio` takes the picture's pixel under its centre.
void rescale(const CanvasItem& item, const DisplayImage::Pixels& picture, double ratio, Rect& place,
             std::vector<std::uint32_t>& pixels) {
    const Rect own = device_place(item, picture);
    const double k = ratio / picture.box.ratio;
    place = scaled_cover(own, k);
    pixels.assign(std::size_t(place.width) * std::size_t(place.height), 0);
    for (int y = 0; y < place.height; ++y) {
        // With k = 2, own.top 10 and place.top 20, rows 0 and 1 both read source row 0 (20.5 / 2
        // and 21.5 / 2 floor to 10) and row 2 reads row 1. Flooring, unlike a plain cast, stays
        // right for items above or left of the canvas.
        const int sy = int(std::floor((place.top + y + 0.5) / k)) - own.top;
        // A pixel whose centre falls outside the picture stays transparent.
        if (sy < 0 || sy >= own.height) continue;
        for (int x = 0; x < place.width; ++x) {
            const int sx = int(std::floor((place.left + x + 0.5) / k)) - own.left;
            if (sx >= 0 && sx < own.width)
                pixels[std::size_t(y) * place.width + x] = picture.data()[std::ptrdiff_t(sy) * own.width + sx];
        }
    }
}

}  // namespace

const ItemLayers::Drawn& ItemLayers::drawn(const CanvasItem& item, double ratio) {
    const auto* picture = std::get_if<PictureItem>(&item.content);
    const std::uint64_t source = picture ? picture->picture->serial : 0;
    Drawn& d = drawn_[item.id];
    // Serial 0 marks an entry the lookup above has just created, which holds no pixels yet.
    if (d.serial != 0 && d.source == source && d.x == item.x && d.y == item.y && d.ratio == ratio) return d;
    if (picture)
        rescale(item, *picture->picture, ratio, d.place, d.pixels);
    else
        draw_text(item, std::get<TextItem>(item.content), ratio, d.place, d.pixels);
    d.source = source;
    d.x = item.x;
    d.y = item.y;
    d.ratio = ratio;
    // A new serial for each drawing tells the new pixels from the old, even when the vector reuses
    // the same memory.
    d.serial = next_serial();
    return d;
}

const std::vector<Layer>& ItemLayers::layers(const std::vector<CanvasItem>& items, double ratio) {
    layers_.clear();
    std::set<ItemId> drawn_here;
    for (const CanvasItem& item : items) {
        const auto* picture = std::get_if<PictureItem>(&item.content);
        // Has to come first, as the lines below dereference the picture.
        if (picture && (!picture->picture || !picture->picture->data())) continue;
        if (picture && picture->picture->box.ratio == ratio) {
            const DisplayImage::Pixels& p = *picture->picture;
            layers_.push_back({item.id,
                               p.serial,
                               device_place(item, p),
                               p.data(),
                               p.shown.width,
                               p.shown.left,
                               p.shown.top,
                               p.whole,
                               {p.width, p.height},
                               picture->picture});
            continue;
        }
        // Map entries do not move when others are added or erased, so pixel pointers already in
        // `layers_` stay good. Noting the id keeps this entry from the clearing at the end.
        const Drawn& d = drawn(item, ratio);
        drawn_here.insert(item.id);
        layers_.push_back({item.id, d.serial, d.place, d.pixels.data(), d.place.width, 0, 0, 0, {}, nullptr});
    }
    // What was drawn for items gone, or shown as they are again, is let go.
    std::erase_if(drawn_, [&](const auto& entry) { return !drawn_here.contains(entry.first); });
    return layers_;
}

}  // namespace cobble
