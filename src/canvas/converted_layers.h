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
// through the display's cube, each word with the layer's own alpha. Where a
// layer is the topmost with colour and is opaque, or lies over the
// background alone, the frame's pixel is the very one blended here (the same
// blend_over_rows(), and an opaque pixel blends to itself), so its
// conversion is this one's: a layer that moves is not converted again.
// Elsewhere these conversions mean nothing.
//
// Pixels are converted when a paint first needs them, and kept while a
// layer that shows them is composed: a layer's own for its serial (pixels of
// one serial never change), or, for the windows of one whole, in the
// whole's own place. A part dragged across the canvas's edge shows a new
// window of its picture at every step; what it showed before is still
// converted, and only what came into view goes through the cube. The kept
// window of a whole reaches `margin` pixels beyond the windows shown, within
// the whole, so that such a drag moves it, copying what it holds, only every
// few steps, and a part shown whole keeps no more than its own.
// Windows of one whole shown far apart (copies of a part, each partly off
// the canvas) are converted each for its serial instead, so that what is
// kept stays within the layers' size.
class ConvertedLayers {
public:
    static constexpr int margin = 64;

    // Keeps the conversions of `layers` and lets go of the others (of all,
    // for another background); a layer whose pixels were not kept starts
    // with none of them converted.
    void keep(std::span<const Layer> layers, std::uint32_t background, const ColourCube& cube);

    // Converts the rows of `layers` (kept) that reach into any of `areas`
    // and are not converted yet, sharing them among the worker pool.
    void convert(std::span<const Layer> layers, std::span<const Rect> areas);

    // Row `y` of `layer` over the background converted, `layer.place.width`
    // words, once convert() has converted it.
    const std::uint32_t* row(const Layer& layer, int y) const;

private:
    // Converted words of a window, whose rows are converted in parts.
    struct Converted {
        // In the layer's own pixels, or in the whole's (`of_whole`).
        Rect window;
        bool of_whole = false;
        std::shared_ptr<std::uint32_t[]> words;
        std::size_t capacity = 0;
        // A row each of the window: its columns from .. to are converted.
        std::vector<int> from, to;
    };
    // What keeps the conversion of `layer`, a kept one's.
    Converted& conversion(const Layer& layer) const;
    // `window` of a whole, with what `old` (if it has words) holds of it.
    Converted remade(const Rect& window, Converted&& old);
    // Memory for `count` words, the spare's when it is large enough.
    std::pair<std::shared_ptr<std::uint32_t[]>, std::size_t> take_words(std::size_t count);
    // Keeps the words of `converted` as spare when they are the larger.
    void give_back(Converted&& converted);

    std::unordered_map<std::uint64_t, std::unique_ptr<Converted>> serials_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Converted>> wholes_;
    // The words of a conversion let go, for the next: a part whose look
    // changes, or the window of a whole that moves, takes them, and fresh
    // memory costs more to touch than converting into it.
    std::shared_ptr<std::uint32_t[]> spare_;
    std::size_t spare_capacity_ = 0;
    std::uint32_t background_ = 0;
    const ColourCube* cube_ = nullptr;
};

}  // namespace cobble
