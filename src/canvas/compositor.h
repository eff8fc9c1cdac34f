#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pixels/geometry.h"
#include "pixels/picture.h"

namespace cobble {

// One item as the compositor blends it: premultiplied 32-bit ARGB pixels
// (0xAARRGGBB in native byte order), rows `stride` apart, whose top-left
// lies at (place.left, place.top) in device pixels of the canvas. `item` and
// `serial` name the item and its pixels, so that a composite made of them
// is known again: pixels of one serial never change. The pixels held are
// those from (held_left, held_top) of the item's whole picture, so that two
// serials of one item that show windows of the same picture line up; `owner`
// keeps them, or is null for pixels drawn anew in place under a new serial.
// Layers of one non-zero `whole` are windows of one picture, of
// `whole_size`: their pixels are the same wherever both hold them.
struct Layer {
    int item = 0;
    std::uint64_t serial = 0;
    Rect place;
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    int held_left = 0;
    int held_top = 0;
    std::uint64_t whole = 0;
    Size whole_size;
    std::shared_ptr<const void> owner;

    friend bool operator==(const Layer& a, const Layer& b) {
        return a.item == b.item && a.serial == b.serial && a.place == b.place;
    }
};

// Where the stacks `was` and `now`, bottom first, part ways: all that lies
// under either of them from there up, which a composite of `was` must make
// anew to become one of `now`.
Rect changed_area(std::span<const Layer> was, std::span<const Layer> now);

// The layers without their owners, as what a composite is made of is kept:
// it does not hold their pixels.
std::vector<Layer> unheld(std::span<const Layer> layers);

// An opaque background and, over it, layers blended in order, each pixel by
// blend_over_rows()'s one rule. The compositor keeps the composite of the
// background and the layers below the one being changed, and a frame: a
// repaint copies the kept composite and blends only the layers from the
// changed one up. The frame equals, bit for bit, blending every layer over
// the background.
class Compositor {
public:
    explicit Compositor(Color background);

    // The canvas in device pixels; a new size starts anew.
    void resize(Size device);
    Size size() const { return size_; }

    // The background's word, opaque.
    std::uint32_t background() const { return background_; }

    // Makes `area` of the frame (clipped to the canvas) the composite of
    // `layers`, bottom first, of which the first `below` are kept: the kept
    // composite is brought up to date with them first, anew wherever a layer
    // in it came, went, moved or changed pixels, or its order changed.
    void compose(std::span<const Layer> layers, std::size_t below, const Rect& area);

    // Brings the kept composite up to date with the first `below` of
    // `layers`, as compose() does first, and leaves the frame as it was.
    void keep(std::span<const Layer> layers, std::size_t below);

    // The frame, `size().width` pixels a row.
    const std::uint32_t* frame() const { return frame_.get(); }
    // The kept composite, of the same layout.
    const std::uint32_t* kept() const { return kept_.get(); }

    // The composite of `layers` over the background in `area` (within the
    // canvas), without anything kept, into `out` of the canvas's size.
    void blend_all(std::span<const Layer> layers, const Rect& area, std::uint32_t* out) const;

private:
    std::uint32_t background_;
    Size size_;
    // Fresh memory of the canvas's size each (allocate_words()).
    std::shared_ptr<std::uint32_t[]> kept_;
    std::shared_ptr<std::uint32_t[]> frame_;
    // What the kept composite is made of, without their pixels.
    std::vector<Layer> kept_layers_;
};

}  // namespace cobble
