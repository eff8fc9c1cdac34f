#include "canvas/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "canvas/event_boundary.h"
#include "canvas/input.h"
#include "canvas/pixel_buffers.h"
#include "picture/draw_size.h"
#include "picture/premultiply.h"
#include "picture/size_limits.h"

namespace cobble {

struct DisplayImage::Pixels {
    int width = 0;
    int height = 0;
    Rect shown;
    QImage image;  // of shown's size, Format_ARGB32_Premultiplied, the form the raster engine blends fastest
    QSize box;     // the item's rectangle, in canvas pixels
    double ratio = 1;
};

DisplayImage::DisplayImage() = default;
DisplayImage::~DisplayImage() = default;
DisplayImage::DisplayImage(const DisplayImage&) = default;
DisplayImage& DisplayImage::operator=(const DisplayImage&) = default;

int DisplayImage::width() const { return pixels_ ? pixels_->width : 0; }
int DisplayImage::height() const { return pixels_ ? pixels_->height : 0; }
Rect DisplayImage::shown() const { return pixels_ ? pixels_->shown : Rect{}; }
double DisplayImage::ratio() const { return pixels_ ? pixels_->ratio : 1.0; }

namespace {

Picture straight_picture(const QImage& image) {
    const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    PictureWriter picture(straight.width(), straight.height());
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(straight.constScanLine(y), std::size_t(picture.width) * 4, picture.pixel(0, y));
    return picture;
}

}  // namespace

Picture DisplayImage::to_picture() const {
    return pixels_ && !pixels_->image.isNull() ? straight_picture(pixels_->image) : Picture();
}

namespace {

QColor qt_color(Color c) { return QColor(c.r, c.g, c.b, c.a); }

struct Item {
    ItemId id = 0;
    int x = 0;  // anchor: a picture's centre, a text's top-left corner
    int y = 0;
    std::shared_ptr<const DisplayImage::Pixels> picture;
    QString text;
    QFont font;
    QColor color;
    QSize text_size;  // the rectangle its characters occupy

    bool is_text() const { return !text.isNull(); }

    QRect rect() const {
        if (is_text()) return QRect(QPoint(x, y), text_size);
        const QSize box = picture ? picture->box : QSize();
        return QRect(x - box.width() / 2, y - box.height() / 2, box.width(), box.height());
    }

    // Where the held pixels of a picture item lie, in canvas pixels: a
    // picture in device pixels is centred on the rectangle to the nearest
    // device pixel.
    QRectF shown_rect() const {
        const QRect r = rect();
        const Rect s = picture ? picture->shown : Rect{};
        const double ratio = picture ? picture->ratio : 1.0;
        if (ratio == 1) return QRectF(r.left() + s.left, r.top() + s.top, s.width, s.height);
        const int left = device_start(r.left(), r.width(), picture->width, ratio) + s.left;
        const int top = device_start(r.top(), r.height(), picture->height, ratio) + s.top;
        return QRectF(left / ratio, top / ratio, s.width / ratio, s.height / ratio);
    }

    // What a change of the item must repaint: its rectangle and, for a
    // picture in device pixels, the part of a canvas pixel it may reach beyond.
    QRect painted() const {
        const QRect r = rect();
        return is_text() || !picture || picture->ratio == 1 ? r : r.adjusted(-1, -1, 1, 1);
    }
};

// Squared straight-line distance from a pixel to the nearest pixel of a rectangle.
std::int64_t distance_squared(const QRect& r, int x, int y) {
    const std::int64_t dx = std::max<std::int64_t>({std::int64_t(r.left()) - x, 0, std::int64_t(x) - r.right()});
    const std::int64_t dy = std::max<std::int64_t>({std::int64_t(r.top()) - y, 0, std::int64_t(y) - r.bottom()});
    return dx * dx + dy * dy;
}

void paint_items(QPainter& painter, const std::vector<Item>& items, const QRect& area, QColor background) {
    painter.fillRect(area, background);
    for (const Item& item : items) {
        if (item.is_text()) {
            const QRect r = item.rect();
            if (!r.intersects(area)) continue;
            painter.setFont(item.font);
            painter.setPen(item.color);
            painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, item.text);
        } else {
            const QRectF r = item.shown_rect();
            if (item.picture && !item.picture->image.isNull() && r.intersects(area))
                painter.drawImage(r.topLeft(), item.picture->image);
        }
    }
}

class CanvasWidget : public QWidget {
public:
    CanvasWidget(const std::vector<Item>& items, QColor background) : items_(items), background_(background) {
        setFixedSize(Canvas::width, Canvas::height);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

    std::function<void(const PointerEvent&)> press;
    std::function<void(const PointerEvent&)> drag;
    std::function<void()> resolution_change;

protected:
    void paintEvent(QPaintEvent* event) override {
        notice_ratio();
        QPainter painter(this);
        paint_items(painter, items_, event->rect(), background_);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ScreenChangeInternal) notice_ratio();
        return QWidget::event(event);
    }

public:
    QColor background() const { return background_; }

    // The second press of a double click arrives as a double-click event; it
    // is a press all the same.
    void mousePressEvent(QMouseEvent* event) override { deliver_press(*event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { deliver_press(*event); }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || !drag) return;
        const PointerEvent at = pointer_event(*event);
        run_handler([&] { drag(at); });
    }

private:
    // A new screen may have another ratio; a ratio can also change without
    // a new screen, which the next paint shows. The pictures are drawn anew
    // once the event at hand is done.
    void notice_ratio() {
        const double ratio = devicePixelRatioF();
        if (ratio == known_ratio_) return;
        known_ratio_ = ratio;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (resolution_change) run_handler(resolution_change);
            },
            Qt::QueuedConnection);
    }

    void deliver_press(const QMouseEvent& event) {
        if (event.button() != Qt::LeftButton || !press) return;
        const PointerEvent at = pointer_event(event);
        run_handler([&] { press(at); });
    }

    const std::vector<Item>& items_;
    QColor background_;
    double known_ratio_ = devicePixelRatioF();
};

}  // namespace

struct Canvas::Impl {
    std::shared_ptr<PixelBuffers> buffers = std::make_shared<PixelBuffers>();
    std::vector<Item> items;  // bottom of the stacking order first
    ItemId last_id = 0;
    QPointer<CanvasWidget> widget;

    std::vector<Item>::iterator find(ItemId id) {
        auto it = std::find_if(items.begin(), items.end(), [id](const Item& item) { return item.id == id; });
        if (it == items.end()) throw std::invalid_argument("no canvas item " + std::to_string(id));
        return it;
    }

    ItemId add(Item item) {
        if (last_id == std::numeric_limits<ItemId>::max()) throw std::runtime_error("canvas item ids exhausted");
        item.id = ++last_id;
        items.push_back(std::move(item));
        repaint(items.back().painted());
        return last_id;
    }

    void repaint(const QRect& r) {
        if (widget) widget->update(r);
    }
};

Canvas::Canvas(Color background) : impl_(std::make_unique<Impl>()) {
    impl_->widget = new CanvasWidget(impl_->items, qt_color(background));
}

Canvas::~Canvas() { delete impl_->widget.data(); }

namespace {

void give_back(void* loaned) { PixelBuffers::GiveBack()(static_cast<PixelBuffers::Buffer*>(loaned)); }

}  // namespace

DisplayImage Canvas::make_image(int image_width, int image_height, const Rect& shown, const DrawPixels& draw) {
    return make_image(image_width, image_height, shown, ImageBox{image_width, image_height, 1.0}, draw);
}

DisplayImage Canvas::make_image(int image_width, int image_height, const Rect& shown, const ImageBox& box,
                                const DrawPixels& draw) {
    const bool inside = shown.left >= 0 && shown.top >= 0 && shown.width >= 0 && shown.height >= 0 &&
                        std::int64_t{shown.left} + shown.width <= image_width &&
                        std::int64_t{shown.top} + shown.height <= image_height;
    if (image_width <= 0 || image_height <= 0 || !within_draw_limits(image_width, image_height) || !inside ||
        !within_size_limits(shown.width, shown.height))
        throw std::invalid_argument("cannot make a " + size_text(image_width, image_height) +
                                    " display picture showing " + size_text(shown.width, shown.height) +
                                    " pixels at (" + std::to_string(shown.left) + ", " +
                                    std::to_string(shown.top) + ")");
    auto pixels = std::make_shared<DisplayImage::Pixels>();
    pixels->width = image_width;
    pixels->height = image_height;
    pixels->shown = shown;
    pixels->box = QSize(box.width, box.height);
    pixels->ratio = box.ratio;
    if (!shown.empty()) {
        // Every buffer holds at least the whole canvas at this ratio, so any
        // of them serves any redraw.
        const Size least = device_canvas_size({width, height}, box.ratio);
        PixelBuffers::Loan buffer = impl_->buffers->take(std::size_t(shown.width) * std::size_t(shown.height),
                                                         std::size_t(least.width) * std::size_t(least.height));
        draw(buffer->pixels.get(), shown.width);
        std::uint32_t* memory = buffer->pixels.get();
        pixels->image = QImage(reinterpret_cast<uchar*>(memory), shown.width, shown.height,
                               qsizetype(shown.width) * 4, QImage::Format_ARGB32_Premultiplied, &give_back,
                               buffer.release());
        // Set while the image is its pixels' only owner, so that nothing is copied.
        pixels->image.setDevicePixelRatio(box.ratio);
    }
    DisplayImage display;
    display.pixels_ = std::move(pixels);
    return display;
}

DisplayImage Canvas::make_image(const Picture& picture) {
    return make_image(picture.width, picture.height, Rect{0, 0, picture.width, picture.height},
                      [&picture](std::uint32_t* pixels, std::ptrdiff_t stride) {
                          premultiply_argb32(picture, pixels, stride);
                      });
}

ItemId Canvas::create_image(int x, int y, const DisplayImage& image) {
    Item item;
    item.x = x;
    item.y = y;
    item.picture = image.pixels_;
    return impl_->add(std::move(item));
}

ItemId Canvas::create_text(int x, int y, const std::string& text, const TextStyle& style) {
    Item item;
    item.x = x;
    item.y = y;
    item.text = QString::fromStdString(text);
    item.font = QFont(QString::fromStdString(style.family), style.point_size);
    item.color = qt_color(style.color);
    const QFontMetrics metrics(item.font);
    item.text_size = QSize(metrics.horizontalAdvance(item.text), metrics.height());
    return impl_->add(std::move(item));
}

void Canvas::set_image(ItemId id, const DisplayImage& image) {
    auto it = impl_->find(id);
    const QRect before = it->painted();
    it->picture = image.pixels_;
    impl_->repaint(before.united(it->painted()));
}

void Canvas::move_to(ItemId id, int x, int y) {
    auto it = impl_->find(id);
    const QRect before = it->painted();
    it->x = x;
    it->y = y;
    impl_->repaint(before.united(it->painted()));
}

void Canvas::raise_to_top(ItemId id) {
    auto it = impl_->find(id);
    std::rotate(it, it + 1, impl_->items.end());
    impl_->repaint(impl_->items.back().painted());
}

void Canvas::lower_to_bottom(ItemId id) {
    auto it = impl_->find(id);
    std::rotate(impl_->items.begin(), it, it + 1);
    impl_->repaint(impl_->items.front().painted());
}

void Canvas::remove(ItemId id) {
    auto it = impl_->find(id);
    const QRect before = it->painted();
    impl_->items.erase(it);
    impl_->repaint(before);
}

std::optional<ItemId> Canvas::find_nearest(int x, int y) const {
    std::optional<ItemId> nearest;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    // From the top down, so that the topmost wins among equally near items.
    for (auto it = impl_->items.rbegin(); it != impl_->items.rend(); ++it) {
        const std::int64_t d = distance_squared(it->rect(), x, y);
        if (d < best) {
            best = d;
            nearest = it->id;
        }
    }
    return nearest;
}

Rect Canvas::bounds(ItemId id) const {
    const QRect r = impl_->find(id)->rect();
    return {r.left(), r.top(), r.width(), r.height()};
}

bool Canvas::has_item(ItemId id) const {
    return std::any_of(impl_->items.begin(), impl_->items.end(), [id](const Item& item) { return item.id == id; });
}

std::vector<ItemId> Canvas::stacking_order() const {
    std::vector<ItemId> ids;
    ids.reserve(impl_->items.size());
    for (const Item& item : impl_->items) ids.push_back(item.id);
    return ids;
}

void Canvas::on_press(std::function<void(const PointerEvent&)> handler) {
    impl_->widget->press = std::move(handler);
}

void Canvas::on_drag(std::function<void(const PointerEvent&)> handler) {
    impl_->widget->drag = std::move(handler);
}

Picture Canvas::render() const {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        paint_items(painter, impl_->items, image.rect(), impl_->widget->background());
    }
    return straight_picture(image);
}

double Canvas::device_pixel_ratio() const { return impl_->widget->devicePixelRatioF(); }

void Canvas::on_resolution_change(std::function<void()> handler) {
    impl_->widget->resolution_change = std::move(handler);
}

QWidget* Canvas::widget() { return impl_->widget; }

}  // namespace cobble
