#include "picture/part.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "picture/looks.h"
#include "picture/png_file.h"
#include "picture/render.h"
#include "picture/size_limits.h"
#include "picture/turn.h"

namespace cobble {

namespace {

// A size in messages, also when it is not a whole number of pixels.
std::string size_words(double width, double height) {
    auto whole = [](double v) {
        return std::isfinite(v) && std::fabs(v) < 1e15 ? std::to_string(std::int64_t(v)) : std::to_string(v);
    };
    return whole(width) + " x " + whole(height);
}

bool fits(Size size) { return within_draw_limits(size.width, size.height); }

// The size the part is resampled to and the size it is shown at once turned.
struct DrawSize {
    Size resampled;
    Size shown;
};

// The resampled size is the original's size times the factors, the fraction
// dropped. With `at_least_one_pixel` a size below one pixel is drawn one pixel
// wide or high, and a size over the limits is shrunk, keeping its proportions,
// until the turned picture fits; otherwise both fail.
DrawSize draw_size(const Part& part, bool at_least_one_pixel) {
    double width = std::floor(part.original.width * part.scale_x);
    double height = std::floor(part.original.height * part.scale_y);
    if (!(width >= 1 && height >= 1)) {
        if (!at_least_one_pixel)
            throw std::runtime_error(part.filename.string() + ": cannot draw at " + size_words(width, height) +
                                     " pixels: below one pixel");
        width = std::isnan(width) ? 1 : std::max(width, 1.0);
        height = std::isnan(height) ? 1 : std::max(height, 1.0);
    }
    // Sides over the limit are refused before they are turned into whole numbers.
    if (width <= max_drawn_side && height <= max_drawn_side) {
        const Size resampled{int(width), int(height)};
        const Size shown = turned_size(resampled.width, resampled.height, part.angle);
        if (fits(shown)) return {resampled, shown};
    }
    if (!at_least_one_pixel)
        throw std::runtime_error(part.filename.string() + ": cannot draw at " + size_words(width, height) +
                                 " pixels: over the limit of " + draw_limits_text());
    const double shrink = std::max(width, height) / max_drawn_side;
    if (shrink > 1) {
        width = std::max(1.0, std::floor(width / shrink));
        height = std::max(1.0, std::floor(height / shrink));
    }
    Size resampled{int(width), int(height)};
    Size shown = turned_size(resampled.width, resampled.height, part.angle);
    while (!fits(shown)) {
        resampled = {std::max(1, resampled.width * 9 / 10), std::max(1, resampled.height * 9 / 10)};
        shown = turned_size(resampled.width, resampled.height, part.angle);
    }
    return {resampled, shown};
}

}  // namespace

Part::Part(Canvas& canvas_, std::filesystem::path filename_, int x_, int y_, double scale_x_, double scale_y_)
    : filename(std::move(filename_)),
      original(read_png(filename)),
      current(original),
      scale_x(scale_x_),
      scale_y(scale_y_),
      canvas(canvas_),
      x(x_),
      y(y_) {
    update_image();
}

Part::~Part() {
    if (id && canvas.has_item(*id)) canvas.remove(*id);
}

void Part::update_image() { redraw(false); }

void Part::redraw(bool at_least_one_pixel) {
    const DrawSize size = draw_size(*this, at_least_one_pixel);
    // Memory reused from one redraw to the next, of any part: the editor
    // redraws one part at a time.
    static RenderScratch scratch;
    const Rect visible = visible_region(size.shown, x, y, {Canvas::width, Canvas::height});
    tkimg = canvas.make_image(size.shown.width, size.shown.height, visible,
                              [&](std::uint32_t* pixels, std::ptrdiff_t stride) {
                                  render(current, size.resampled.width, size.resampled.height, angle, visible,
                                         scratch, pixels, stride);
                              });
    if (id) {
        canvas.set_image(*id, *tkimg);
        canvas.move_to(*id, x, y);
    } else {
        id = canvas.create_image(x, y, *tkimg);
    }
}

void Part::move(int dx, int dy) {
    x += dx;
    y += dy;
    update_image();
}

void Part::rotate(int da) {
    angle = normalised_angle(angle + da);
    update_image();
}

void Part::resize(double factor) {
    scale_x *= factor;
    scale_y *= factor;
    update_image();
}

void Part::resize_x(double factor) {
    scale_x *= factor;
    update_image();
}

void Part::resize_y(double factor) {
    scale_y *= factor;
    update_image();
}

void Part::tint_color(Color color) {
    fill_silhouette(original, color, current);
    update_image();
}

bool Part::contains(ItemId item) const { return id == item; }

void Part::bring_to_front() {
    if (id) canvas.raise_to_top(*id);
}

void Part::send_to_back() {
    if (id) canvas.lower_to_bottom(*id);
}

void Part::recreate() {
    id.reset();
    tkimg.reset();
    current = original;
    x += 10;
    y += 10;
    redraw(true);
}

}  // namespace cobble
