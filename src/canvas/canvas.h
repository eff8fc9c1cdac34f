#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas_items.h"
#include "canvas/display_image.h"
#include "canvas/events.h"
#include "colour/colour_cube.h"
#include "pixels/picture.h"

class QWidget;

namespace cobble {

// The retained drawing area: a fixed-size widget that holds picture and text
// items in a stacking order. Later items are drawn over earlier ones; a new
// item goes on top; an item keeps its place until it is raised, lowered or
// removed (a new picture or a move keep it). Pictures are drawn at whole-pixel
// places, unscaled, blended by their alpha (blend_over_rows()).
//
// The item last given a new picture or moved is taken to be the one being
// changed, as a part being dragged or pressed on is: the composite of the
// background and everything below it is kept, and a repaint blends only it
// and the items above it. Anything else that changes below it is blended
// anew into the kept composite where it lies.
class Canvas {
public:
    static constexpr int width = 1024;
    static constexpr int height = 576;

    explicit Canvas(Color background);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // A picture in the canvas's drawing form, `width` x `height` pixels of
    // which those of `shown` (within it) are held: premultiplied 32-bit ARGB
    // (0xAARRGGBB in native byte order) that `draw` writes into `pixels`,
    // shown.height rows of shown.width pixels, `stride` pixels apart; `draw`
    // is not called when `shown` is empty. Pixel memory is recycled from
    // pictures no longer shown (and goes back when `draw` throws), so
    // repeated redraws touch no fresh memory. Throws, naming the size, when
    // it cannot be had.
    using DrawPixels = cobble::DrawPixels;
    DisplayImage make_image(int width, int height, const Rect& shown, const DrawPixels& draw);
    // The same for an item whose rectangle is `box`, with the picture and
    // `shown` in device pixels, as a window of `whole` (DisplayImage::Pixels).
    DisplayImage make_image(int width, int height, const Rect& shown, const ImageBox& box, std::uint64_t whole,
                            const DrawPixels& draw);
    // All of a straight RGBA picture in the canvas's drawing form.
    DisplayImage make_image(const Picture& picture);

    // A picture item whose centre (anchor) is at (x, y): its top-left pixel is
    // at (x - w/2, y - h/2), halves rounded down, for the whole picture's size
    // w x h. The whole rectangle counts for bounds() and find_nearest(); the
    // shown pixels are drawn at their place in it.
    ItemId create_image(int x, int y, const DisplayImage& image);
    // A text item whose top-left corner (anchor) is at (x, y).
    ItemId create_text(int x, int y, const std::string& text, const TextStyle& style);

    void set_image(ItemId item, const DisplayImage& image);
    void move_to(ItemId item, int x, int y);
    void raise_to_top(ItemId item);
    void lower_to_bottom(ItemId item);
    void remove(ItemId item);

    // The item whose rectangle lies nearest to (x, y) by straight-line distance
    // (0 inside), with no distance limit; among equally near items the topmost.
    // Empty only when the canvas has no items.
    std::optional<ItemId> find_nearest(int x, int y) const;

    Rect bounds(ItemId item) const;
    bool has_item(ItemId item) const;
    // The items from the bottom of the stacking order to the top.
    std::vector<ItemId> stacking_order() const;

    // Input on the canvas: a left-button press (every press of a double click,
    // whatever modifiers are held) and motion with the left button held.
    void on_press(std::function<void(const PointerEvent&)> handler);
    void on_drag(std::function<void(const PointerEvent&)> handler);

    // The canvas as it is shown now (from the kept composite), as straight
    // RGBA, in canvas pixels: on a screen of another ratio, the device pixel
    // under each canvas pixel's centre. In sRGB, before any display profile.
    Picture render() const;
    // The same drawn from the background up, every item blended in order.
    Picture render_all() const;

    // Device pixels per canvas pixel on the screen the canvas is shown on
    // (1 on most screens; 1.25, 1.5 or 2 on scaled ones).
    double device_pixel_ratio() const;
    // Called, from the event loop, when the canvas has moved to a screen of
    // another ratio, so that pictures can be drawn anew for it.
    void on_resolution_change(std::function<void()> handler);

    // Shows the frame through `cube`, the conversion of sRGB to the screen's
    // own profile, from the next paint on; none shows it in sRGB. The canvas
    // starts with screen_colour_cube()'s (display_profile.h).
    void show_through(std::optional<ColourCube> cube);

    QWidget* widget();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cobble
