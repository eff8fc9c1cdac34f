#include "picture/part.h"

#include "picture/draw_size.h"
#include "picture/looks.h"
#include "picture/memory_budget.h"
#include "png/png_file.h"
#include "picture/render.h"

namespace cobble {

Part::Part(Canvas& canvas_, std::filesystem::path filename_, int x_, int y_, double scale_x_, double scale_y_,
           const Picture& likely)
    : filename(std::move(filename_)),
      original(read_png(filename, likely)),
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

void Part::update_image() {
    memory_action(filename, "redraw", [&] { redraw(false); });
}

void Part::redraw(bool at_least_one_pixel) {
    const double ratio = canvas.device_pixel_ratio();
    const DrawSize size = draw_size(
        DrawRequest{{original.width, original.height}, scale_x, scale_y, angle, ratio, filename.string()},
        at_least_one_pixel);
    // Memory reused from one redraw to the next, of any part: the editor
    // redraws one part at a time.
    static RenderScratch scratch;
    const Size device = size.device_shown;
    const Rect visible = device_region(size, x, y, ratio, {Canvas::width, Canvas::height});
    tkimg = canvas.make_image(device.width, device.height, visible,
                              ImageBox{size.shown.width, size.shown.height, ratio},
                              [&](std::uint32_t* pixels, std::ptrdiff_t stride) {
                                  render(current, size.device_resampled.width, size.device_resampled.height, angle,
                                         visible, scratch, pixels, stride);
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
    memory_action(filename, "move", [&] { update_image(); });
}

void Part::rotate(int da) {
    angle = normalised_angle(angle + da);
    memory_action(filename, "turn", [&] { update_image(); });
}

void Part::resize(double factor) {
    scale_x *= factor;
    scale_y *= factor;
    memory_action(filename, "scale", [&] { update_image(); });
}

void Part::resize_x(double factor) {
    scale_x *= factor;
    memory_action(filename, "scale", [&] { update_image(); });
}

void Part::resize_y(double factor) {
    scale_y *= factor;
    memory_action(filename, "scale", [&] { update_image(); });
}

void Part::tint_color(Color color) {
    memory_action(filename, "fill", [&] {
        current = fill_silhouette(original, color, current);
        update_image();
    });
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
    memory_action(filename, "restore", [&] { redraw(true); });
}

}  // namespace cobble
