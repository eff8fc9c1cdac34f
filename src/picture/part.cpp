/*
 * Keeps one canvas item in step with a picture's look, size, angle and place. An edit changes the
 * fields first and then calls update_image(), which draws at once or, while redraws merge, leaves
 * a snapshot in `waiting_` for draw_waiting(). Both ways end in redraw(), which works from a
 * Fields snapshot rather than the live members. The constructors and recreate() call redraw()
 * directly, so they never wait. The scratch memory, kept picture and shared display images belong
 * to the borrowed Redraws and serve its other parts too.
 */
#include "picture/part.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "canvas/shared_display_images.h"
#include "pixels/memory_budget.h"
#include "png/png_file.h"
#include "render/draw_size.h"
#include "render/render.h"

namespace cobble {

Part::Part(Canvas& canvas_, Redraws& redraws, const std::filesystem::path& filename_, int x_, int y_, double scale_x_,
           double scale_y_, const Picture& likely)
    : Part(canvas_, redraws, filename_, x_, y_, scale_x_, scale_y_, JustRead{read_png(filename_, likely)}) {}

Part::Part(Canvas& canvas_, Redraws& redraws, std::filesystem::path filename_, int x_, int y_, double scale_x_,
           double scale_y_, JustRead read)
    : filename(std::move(filename_)),
      original(std::move(read.picture)),
      current{original, Look()},
      scale_x(scale_x_),
      scale_y(scale_y_),
      canvas(canvas_),
      x(x_),
      y(y_),
      redraws_(redraws) {
    // Drawn at once, merging or not: a part is made with its item.
    memory_action(filename, "redraw", [&] { redraw(fields(), false, read.keep_resampled); });
}

// `original` comes from the file as it is now, but `current` from `source`. If the file has
// changed since, the copy still looks like `source` until recreate() resets it to `original`.
Part::Part(const Part& source, int dx, int dy)
    : filename(source.filename),
      original(read_png(filename, source.original)),
      current(source.current),
      angle(source.angle),
      scale_x(source.scale_x),
      scale_y(source.scale_y),
      canvas(source.canvas),
      x(source.x + dx),
      y(source.y + dy),
      redraws_(source.redraws_) {
    memory_action(filename, "redraw", [&] { redraw(fields(), false); });
}

// The constructor is private, so std::make_unique could not reach it.
std::unique_ptr<Part> Part::copy_of(const Part& source, int dx, int dy) {
    return std::unique_ptr<Part>(new Part(source, dx, dy));
}

Part::~Part() {
    forget_waiting();
    if (id && canvas.has_item(*id)) canvas.remove(*id);
}

void Part::detach() {
    forget_waiting();
    if (id) canvas.remove(*id);
    id.reset();
}

// `waiting_` is set exactly while the service's list holds this part, so both are cleared
// together. A pointer left in the list would dangle once the part is destroyed.
void Part::forget_waiting() {
    if (waiting_) {
        std::erase(redraws_.waiting_parts_, this);
        waiting_.reset();
    }
}

void Part::update_image() {
    memory_action(filename, "redraw", [&] {
        if (!redraws_.merging_) {
            redraw(fields(), false);
            return;
        }
        // Called only for its exception; the result is dropped. A throw here leaves an earlier
        // waiting snapshot in place.
        draw_size(request(fields(), canvas.device_pixel_ratio()), false);
        // The list holds a part at most once: moves by 5 and then 7 leave one entry, whose
        // snapshot has x 12 further on.
        if (!waiting_) redraws_.waiting_parts_.push_back(this);
        waiting_ = fields();
    });
}

DrawRequest Part::request(const Fields& drawn, double ratio) const {
    return {{original.width, original.height}, drawn.scale_x, drawn.scale_y, drawn.angle, ratio, filename.string()};
}

void Part::redraw(const Fields& drawn, bool at_least_one_pixel, bool keep_resampled) {
    const double ratio = canvas.device_pixel_ratio();
    const DrawSize size = draw_size(request(drawn, ratio), at_least_one_pixel);
    RenderScratch& scratch = redraws_.scratch_;
    KeptPicture& kept = redraws_.kept_;
    SharedDisplayImages& shared = redraws_.shared_;
    const Size device = size.device_shown;
    const Rect visible = device_region(size, drawn.x, drawn.y, ratio, {Canvas::width, Canvas::height});
    const ImageBox box{size.shown.width, size.shown.height, ratio};
    const Picture& source = drawn.current.pixels;
    // The place enters the key only through `visible`, and the scale only through whole device
    // sizes, so a move that changes neither can reuse a display image without rendering.
    const SharedDisplayImages::Key key{source.rgba.serial(),
                                       drawn.current.look,
                                       size.device_resampled.width,
                                       size.device_resampled.height,
                                       drawn.angle,
                                       device.width,
                                       device.height,
                                       visible,
                                       box};
    tkimg = shared.find_or_make(key, [&](std::uint64_t whole) {
        return canvas.make_image(
            device.width, device.height, visible, box, whole, [&](std::uint32_t* pixels, std::ptrdiff_t stride) {
                const RenderPlan plan({source.width, source.height}, size.device_resampled, drawn.angle, visible);
                render(source, drawn.current.look, plan, scratch, keep_resampled ? &kept : nullptr, pixels, stride);
            });
    });
    // The item is touched only once its image exists. `id` is empty on the first draw and after
    // detach(), and a new item is made then.
    if (id) {
        canvas.set_image(*id, *tkimg);
        canvas.move_to(*id, drawn.x, drawn.y);
    } else {
        id = canvas.create_image(drawn.x, drawn.y, *tkimg);
    }
}

void Part::draw_waiting() {
    // Needs a waiting snapshot. It is emptied before drawing, so a redraw that throws is not left
    // waiting.
    const Fields drawn = *std::exchange(waiting_, std::nullopt);
    memory_action(filename, "redraw", [&] { redraw(drawn, false); });
}

void Part::move(int dx, int dy) {
    x += dx;
    y += dy;
    memory_action(filename, "move", [&] { update_image(); });
}

void Part::rotate(int da) {
    // The sum can leave 0 to 359, as 350 + 20 = 370 does, so it is normalised before it is stored.
    angle = normalised_angle(angle + da);
    memory_action(filename, "turn", [&] { update_image(); });
}

void Part::resize(double factor) {
    // Factors compound: 0.5 stepped by 1.1 and then 0.9 gives 0.495, not 0.5 again.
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

void Part::tint_color(Color color) { change_look("fill", Look{color, ChannelMap()}); }

void Part::step_brightness(double factor) {
    // Changes a copy, so a factor that is refused leaves the current look as it was.
    Look stepped = current.look;
    stepped.map.then_brighten(brightness_tenths(factor));
    change_look("change the brightness", stepped);
}

void Part::change_look(std::string_view action, const Look& look) {
    current.look = look;
    memory_action(filename, action, [&] { update_image(); });
}

// False for every item while the part is detached, as an empty `id` equals no item.
bool Part::contains(ItemId item) const { return id == item; }

void Part::bring_to_front() {
    if (id) canvas.raise_to_top(*id);
}

void Part::send_to_back() {
    if (id) canvas.lower_to_bottom(*id);
}

void Part::recreate() {
    // Expects detach() to have run: with `id` still set, redraw() would reuse the old item where
    // it stands in the stacking order. Size factors and angle are kept.
    tkimg.reset();
    current = {original, Look()};
    x += 10;
    y += 10;
    // Drawn at once: detach() left no redraw from before the deletion waiting.
    memory_action(filename, "restore", [&] { redraw(fields(), true); });
}

}  // namespace cobble
