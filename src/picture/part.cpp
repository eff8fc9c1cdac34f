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

std::string size_text(double width, double height) {
    auto whole = [](double v) {
        return std::isfinite(v) && std::fabs(v) < 1e15 ? std::to_string(std::int64_t(v)) : std::to_string(v);
    };
    return whole(width) + " x " + whole(height);
}

bool within_limits(Size size) {
    return size.width <= max_side && size.height <= max_side &&
           std::int64_t(size.width) * size.height <= max_pixels;
}

// The size the part is drawn at: the original's size times the factors, the
// fraction dropped. With `at_least_one_pixel` a size below one pixel is drawn
// one pixel wide or high, and a size over the limits is shrunk, keeping its
// proportions, until the turned picture fits; otherwise both fail.
Size target_size(const Part& part, bool at_least_one_pixel) {
    double width = std::floor(part.original.width * part.scale_x);
    double height = std::floor(part.original.height * part.scale_y);
    const std::string name = part.filename.string();
    if (!(width >= 1 && height >= 1)) {
        if (!at_least_one_pixel)
            throw std::runtime_error(name + ": cannot draw at " + size_text(width, height) +
                                     " pixels: below one pixel");
        width = std::isnan(width) ? 1 : std::max(width, 1.0);
        height = std::isnan(height) ? 1 : std::max(height, 1.0);
    }
    const bool fits = width <= max_side && height <= max_side &&
                      within_limits(turned_size(int(width), int(height), part.angle));
    if (fits) return {int(width), int(height)};
    if (!at_least_one_pixel)
        throw std::runtime_error(name + ": cannot draw at " + size_text(width, height) +
                                 " pixels: over the limit of " + std::to_string(max_side) + " on a side and " +
                                 std::to_string(max_pixels) + " pixels");
    const double shrink = std::max(width, height) / max_side;
    if (shrink > 1) {
        width = std::max(1.0, std::floor(width / shrink));
        height = std::max(1.0, std::floor(height / shrink));
    }
    Size size{int(width), int(height)};
    while (!within_limits(turned_size(size.width, size.height, part.angle)))
        size = {std::max(1, size.width * 9 / 10), std::max(1, size.height * 9 / 10)};
    return size;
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
    const Size size = target_size(*this, at_least_one_pixel);
    const Size shown = turned_size(size.width, size.height, angle);
    // Memory reused from one redraw to the next, of any part: the editor
    // redraws one part at a time.
    static RenderScratch scratch;
    tkimg = canvas.make_image(shown.width, shown.height, [&](std::uint32_t* pixels, std::ptrdiff_t stride) {
        render(current, size.width, size.height, angle, scratch, pixels, stride);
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
    angle = ((angle + da) % 360 + 360) % 360;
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
    current = fill_silhouette(original, color);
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
