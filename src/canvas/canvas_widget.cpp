#include "canvas/canvas_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "canvas/event_boundary.h"
#include "canvas/input.h"

namespace cobble {

CanvasWidget::CanvasWidget(int width, int height) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
    notice_ratio();
    if (!paint) return;
    QPainter painter(this);
    for (const QRect& r : event->region()) paint(painter, r);
}

bool CanvasWidget::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal) notice_ratio();
    return QWidget::event(event);
}

// The second press of a double click arrives as a double-click event; it is
// a press all the same.
void CanvasWidget::mousePressEvent(QMouseEvent* event) { deliver_press(*event); }
void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) { deliver_press(*event); }

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !drag) return;
    const PointerEvent at = pointer_event(*event);
    run_handler([&] { drag(at); });
}

// A new screen may have another ratio; a ratio can also change without a new
// screen, which the next paint shows. The pictures are drawn anew once the
// event at hand is done.
void CanvasWidget::notice_ratio() {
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

void CanvasWidget::deliver_press(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || !press) return;
    const PointerEvent at = pointer_event(event);
    run_handler([&] { press(at); });
}

}  // namespace cobble
