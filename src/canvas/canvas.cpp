/*
 * Puts a stack of picture and text items on screen through a Qt widget. A change to an item goes
 * to the item list, which returns the area it touched; that area is marked for update, and the
 * blending waits until Qt asks for a paint. Painting turns the items into layers at the screen's
 * ratio, lets the compositor blend them in device pixels and copies the result to the widget,
 * through a colour conversion when one is set. Reading the canvas back takes the same layers but
 * skips the conversion. The layers have to be fetched first, because that step also brings the
 * ratio and the compositor's size up to date.
 */
#include "canvas/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "canvas/canvas_widget.h"
#include "canvas/compositor.h"
#include "canvas/display_frame.h"
#include "canvas/display_profile.h"
#include "canvas/item_layers.h"
#include "canvas/nearest_item.h"
#include "canvas/pixel_buffers.h"
#include "pixels/geometry.h"
#include "pixels/premultiply.h"

namespace cobble {

struct Canvas::Impl {
    explicit Impl(Color background) : compositor(background) {}

    std::shared_ptr<PixelBuffers> buffers = std::make_shared<PixelBuffers>();
    CanvasItems items;
    // The item being changed, above the kept composite.
    std::optional<ItemId> changing;
    ItemLayers item_layers;
    Compositor compositor;
    // The ratio the compositor was last sized for. It starts at 0, which no screen has, so the
    // first layers() call always sizes the compositor.
    double composed_ratio = 0;
    // The frame in the display's colours, when the screen has a profile of
    // its own (screen_colour_cube()).
    std::optional<DisplayFrame> display_frame;
    // Becomes null by itself if Qt destroys the widget first, for instance along with a parent
    // widget.
    QPointer<CanvasWidget> widget;

    // Only schedules a paint. Without a widget it does nothing, which the constructor relies on
    // when it calls show_through() before the widget exists.
    void repaint(const Rect& r) {
        if (!widget || r.empty()) return;
        if (display_frame) display_frame->changed(scaled_cover(r, ratio()));
        widget->update(QRect(r.left, r.top, r.width, r.height));
    }

    // Needs a live widget; repaint() checks for one before it calls this.
    double ratio() const { return widget->devicePixelRatioF(); }

    // The layers at the screen's ratio, the compositor sized for it.
    const std::vector<Layer>& layers() {
        const double r = ratio();
        if (r != composed_ratio) {
            compositor.resize(device_canvas_size({width, height}, r));
            composed_ratio = r;
        }
        return item_layers.layers(items.items(), r);
    }

    // How many of the layers lie below the item being changed: all of them
    // while none is.
    std::size_t below_changing(const std::vector<Layer>& layers) const {
        if (!changing) return layers.size();
        std::size_t below = 0;
        for (const CanvasItem& item : items.items()) {
            if (item.id == *changing) return below;
            // Items and layers are walked in step, and an item without a layer is passed over.
            // With items 5, 7, 9, layers for 5 and 9 only, and 9 changing, the count is 1, the
            // index of 9's layer. This needs the layers in stacking order, at most one per item.
            if (below < layers.size() && layers[below].item == item.id) ++below;
        }
        return layers.size();
    }

    // Brings the frame up to date over the device pixels of `area`, which it
    // returns, from `all`, the layers().
    Rect compose(const std::vector<Layer>& all, const Rect& area) {
        // Uses composed_ratio, so layers() must have run since the ratio last changed; passing its
        // result as `all` ensures that.
        const Rect device = scaled_cover(area, composed_ratio);
        compositor.compose(all, below_changing(all), device);
        return device;
    }

    // With a display profile the frame is composed converted, from the
    // kept composite, and the compositor's own frame is left as it was.
    void paint(QPainter& painter, const QRect& r) {
        // Comes first because it may change composed_ratio and resize the compositor, and both are
        // used below.
        const std::vector<Layer>& all = layers();
        const Rect device = scaled_cover({r.x(), r.y(), r.width(), r.height()}, composed_ratio);
        const std::size_t below = below_changing(all);
        const std::uint32_t* shown = nullptr;
        if (display_frame) {
            compositor.keep(all, below);
            shown = display_frame->convert(compositor, device, all, below);
        } else {
            compositor.compose(all, below, device);
            shown = compositor.frame();
        }
        const Size size = compositor.size();
        // Wraps the pixels without copying them, so the image must not outlive this call or a
        // resize of the compositor.
        QImage frame(reinterpret_cast<const uchar*>(shown), size.width, size.height, qsizetype(size.width) * 4,
                     QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(composed_ratio);
        const double d = composed_ratio;
        // Replaces what is there instead of blending over it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The target is in canvas units and the source in device pixels. At ratio 1.25, a left of
        // 12 and width of 13 become 9.6 and 10.4, which the painter scales back to 12 and 13, so
        // pixels are copied one to one.
        painter.drawImage(QRectF(device.left / d, device.top / d, device.width / d, device.height / d), frame,
                          QRectF(device.left, device.top, device.width, device.height));
    }

    // The canvas pixels of a device-sized composite: the device pixel under
    // each one's centre.
    Picture canvas_pixels(const std::uint32_t* pixels) const {
        const Size size = compositor.size();
        if (size.width == width && size.height == height) return straight_picture(pixels, width, height, width);
        std::vector<std::uint32_t> sampled(std::size_t(width) * height);
        for (int y = 0; y < height; ++y) {
            // At ratio 1.5, rows 0, 1 and 2 have centres at 0.75, 2.25 and 3.75 and so read device
            // rows 0, 2 and 3. The minimum keeps the index within the last row.
            const int dy = std::min(size.height - 1, int(std::floor((y + 0.5) * composed_ratio)));
            for (int x = 0; x < width; ++x) {
                const int dx = std::min(size.width - 1, int(std::floor((x + 0.5) * composed_ratio)));
                sampled[std::size_t(y) * width + x] = pixels[std::ptrdiff_t(dy) * size.width + dx];
            }
        }
        return straight_picture(sampled.data(), width, height, width);
    }
};

Canvas::Canvas(Color background) : impl_(std::make_unique<Impl>(background)) {
    show_through(screen_colour_cube());
    impl_->widget = new CanvasWidget(width, height);
    // The callback holds a plain pointer to Impl, so the widget must go before Impl does.
    impl_->widget->paint = [impl = impl_.get()](QPainter& painter, const QRect& r) { impl->paint(painter, r); };
}

// Runs before impl_ is released, so no paint can reach a destroyed Impl. If Qt has already deleted
// the widget, the pointer is null and nothing happens.
Canvas::~Canvas() { delete impl_->widget.data(); }

DisplayImage Canvas::make_image(int image_width, int image_height, const Rect& shown, const DrawPixels& draw) {
    return make_image(image_width, image_height, shown, ImageBox{image_width, image_height, 1.0}, 0, draw);
}

DisplayImage Canvas::make_image(int image_width, int image_height, const Rect& shown, const ImageBox& box,
                                std::uint64_t whole, const DrawPixels& draw) {
    return DisplayImage::make(*impl_->buffers, image_width, image_height, shown, box, whole, draw);
}

DisplayImage Canvas::make_image(const Picture& picture) {
    return make_image(
        picture.width, picture.height, Rect{0, 0, picture.width, picture.height},
        [&picture](std::uint32_t* pixels, std::ptrdiff_t stride) { premultiply_argb32(picture, pixels, stride); });
}

ItemId Canvas::create_image(int x, int y, const DisplayImage& image) {
    const CanvasItems::Added added = impl_->items.add(x, y, PictureItem{image.pixels()});
    impl_->repaint(added.repaint);
    return added.id;
}

ItemId Canvas::create_text(int x, int y, const std::string& text, const TextStyle& style) {
    // The text is measured once, here; its advance width and the font's height become the item's
    // rectangle.
    const QFontMetrics metrics(QFont(QString::fromStdString(style.family), style.point_size));
    const QString shown = QString::fromStdString(text);
    const CanvasItems::Added added =
        impl_->items.add(x, y, TextItem{text, style, {metrics.horizontalAdvance(shown), metrics.height()}});
    impl_->repaint(added.repaint);
    return added.id;
}

void Canvas::set_image(ItemId item, const DisplayImage& image) {
    // An unknown id throws here, before `changing` is set, so `changing` is never given an id that
    // is not on the canvas.
    impl_->repaint(impl_->items.set_picture(item, image.pixels()));
    impl_->changing = item;
}

void Canvas::move_to(ItemId item, int x, int y) {
    impl_->repaint(impl_->items.move_to(item, x, y));
    impl_->changing = item;
}

void Canvas::raise_to_top(ItemId item) { impl_->repaint(impl_->items.raise_to_top(item)); }

void Canvas::lower_to_bottom(ItemId item) { impl_->repaint(impl_->items.lower_to_bottom(item)); }

void Canvas::remove(ItemId item) {
    impl_->repaint(impl_->items.remove(item));
    // With no item changing, below_changing() counts every layer as below again.
    if (impl_->changing == item) impl_->changing.reset();
}

std::optional<ItemId> Canvas::find_nearest(int x, int y) const {
    std::vector<Rect> rects;
    rects.reserve(impl_->items.items().size());
    // Keeps the stacking order, so the index found leads straight back to its item.
    for (const CanvasItem& item : impl_->items.items()) rects.push_back(item.rect());
    const std::optional<std::size_t> nearest = nearest_item(rects, x, y);
    if (!nearest) return std::nullopt;
    return impl_->items.items()[*nearest].id;
}

Rect Canvas::bounds(ItemId item) const { return impl_->items.item(item).rect(); }

bool Canvas::has_item(ItemId item) const { return impl_->items.has(item); }

std::vector<ItemId> Canvas::stacking_order() const {
    std::vector<ItemId> ids;
    ids.reserve(impl_->items.items().size());
    for (const CanvasItem& item : impl_->items.items()) ids.push_back(item.id);
    return ids;
}

void Canvas::on_press(std::function<void(const PointerEvent&)> handler) { impl_->widget->press = std::move(handler); }

void Canvas::on_drag(std::function<void(const PointerEvent&)> handler) { impl_->widget->drag = std::move(handler); }

Picture Canvas::render() const {
    impl_->compose(impl_->layers(), {0, 0, width, height});
    return impl_->canvas_pixels(impl_->compositor.frame());
}

Picture Canvas::render_all() const {
    const std::vector<Layer>& all = impl_->layers();
    // Read after layers(), which may have resized the compositor.
    const Size size = impl_->compositor.size();
    std::vector<std::uint32_t> pixels(std::size_t(size.width) * size.height);
    impl_->compositor.blend_all(all, {0, 0, size.width, size.height}, pixels.data());
    return impl_->canvas_pixels(pixels.data());
}

double Canvas::device_pixel_ratio() const { return impl_->ratio(); }

void Canvas::on_resolution_change(std::function<void()> handler) {
    impl_->widget->resolution_change = std::move(handler);
}

void Canvas::show_through(std::optional<ColourCube> cube) {
    impl_->display_frame.reset();
    if (cube) impl_->display_frame.emplace(std::move(*cube));
    // A different conversion can alter any pixel, so the whole canvas is repainted.
    impl_->repaint({0, 0, width, height});
}

// The canvas keeps ownership and deletes the widget in its destructor; the result is null once Qt
// has destroyed it.
QWidget* Canvas::widget() { return impl_->widget; }

}  // namespace cobble
