#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "canvas/compositor.h"
#include "colour/colour_cube.h"

namespace cobble {

// The canvas's layers, each blended over the opaque background and then
// through the display's cube, kept for their serial (pixels of one serial
// never change) while a layer of that serial is composed, each word with
// the layer's own alpha. Where a layer is the topmost with colour and is
// opaque, or lies over the background alone, the frame's pixel is the very
// one blended here (the same blend_over_rows(), and an opaque pixel blends
// to itself), so its conversion is this one's: a layer that moves is not
// converted again. Elsewhere these conversions mean nothing.
//
// Rows are converted when a paint first needs them. A layer of a new serial
// whose item showed a layer of another just before, both held by their
// owners, takes the conversion of every pixel equal to the one at the same
// place of the item's picture in the other (of every pixel both hold, with
// no comparing, when the two are windows of one whole): a part dragged
// across the canvas's edge shows a new window of the same picture at every
// step, and only what came into view goes through the cube. While nearly
// all of its window lies in the other's, it keeps no rows of its own: each
// row is taken from the other's as it is composed, and the next window is
// taken from the same.
class ConvertedLayers {
public:
    // Keeps the conversions of the serials of `layers` and lets go of the
    // others (of all, for another background); a serial not kept before
    // starts with none of its rows converted.
    void keep(std::span<const Layer> layers, std::uint32_t background, const ColourCube& cube);

    // Converts the rows of `layers` (kept) that reach into any of `areas`
    // and are not converted yet, sharing them among the worker pool.
    void convert(std::span<const Layer> layers, std::span<const Rect> areas);

    // Row `y` of `layer` over the background converted, `layer.place.width`
    // words, once convert() has converted it: the layer's own, or written
    // into `scratch` (as many words) for a layer that keeps none.
    const std::uint32_t* row(const Layer& layer, int y, std::uint32_t* scratch) const;

    // The frame's words where `layer` alone lies over the converted kept
    // composite `under`: pixels `from` .. `from + count` of its row `y`
    // (converted, for a layer that keeps its rows) as compose_converted_rows()
    // makes them into `out`, with `scratch` for a row of the layer. False,
    // with `out` spoilt, where a pixel is left to convert.
    bool compose(const Layer& layer, int y, int from, int count, const std::uint32_t* under, std::uint32_t* out,
                 std::uint32_t* scratch) const;

private:
    struct Converted {
        Layer layer;
        // layer.place.width a row; null for a layer that keeps no rows.
        std::shared_ptr<std::uint32_t[]> words;
        std::size_t capacity = 0;        // of words
        std::vector<std::uint8_t> done;  // a row each, 1 once converted
        // A layer before this one of the same item, that keeps its rows, and
        // whose rows converted this one's take where their pixels are the
        // same; let go once every row is converted.
        std::shared_ptr<Converted> base;
    };
    // Memory for `count` words, the spare's when it is large enough.
    std::pair<std::shared_ptr<std::uint32_t[]>, std::size_t> take_words(std::size_t count);
    // Keeps the words of `converted`, when nothing else holds it, as spare.
    void give_back(std::shared_ptr<Converted>&& converted);
    // Where row `y` of `converted` lies in its base's converted row `base_y`:
    // its columns x of from .. to lie at x + shift there, those of inside ..
    // beyond within the base's row; none without a base or where that row
    // is not converted.
    struct InBase {
        int base_y, shift, inside, beyond;
    };
    static InBase in_base(const Converted& converted, int y, int from, int to);
    // Row `y` of `converted` into `out`.
    void convert_row(const Converted& converted, int y, std::uint32_t* out) const;
    // Pixels `from` .. `to` of row `y` of `converted` through the cube into
    // `out`, the row.
    void convert_fresh(const Converted& converted, int y, int from, int to, std::uint32_t* out) const;

    std::unordered_map<std::uint64_t, std::shared_ptr<Converted>> converted_;
    // The words of a conversion let go, for the next that keeps its rows: a
    // part dragged across the canvas's edge keeps a window's every few steps,
    // and fresh memory costs more to touch than converting into it.
    std::shared_ptr<std::uint32_t[]> spare_;
    std::size_t spare_capacity_ = 0;
    std::uint32_t background_ = 0;
    const ColourCube* cube_ = nullptr;
};

}  // namespace cobble
