#pragma once

#include <QWidget>
#include <functional>

#include "canvas/events.h"

namespace cobble {

// The canvas's widget: a fixed size, opaque, painted by `paint` for each
// rectangle Qt asks for, and the source of the canvas's input. Handlers run
// at the event loop's boundary (run_handler()).
class CanvasWidget : public QWidget {
public:
    CanvasWidget(int width, int height);

    std::function<void(QPainter&, const QRect&)> paint;
    std::function<void(const PointerEvent&)> press;
    std::function<void(const PointerEvent&)> drag;
    std::function<void()> resolution_change;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void notice_ratio();
    void deliver_press(const QMouseEvent& event);

    double known_ratio_ = devicePixelRatioF();
};

}  // namespace cobble
