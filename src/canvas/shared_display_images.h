#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "canvas/display_image.h"
#include "pixels/look.h"
#include "pixels/picture.h"  // Rect

namespace cobble {

// Display pictures that several items show alike, made once. Copies of a part
// left where they were made show the same pixels at the same place, and a
// pile of them then holds one display picture instead of one each (9 MiB for
// a canvas-covering part at two device pixels per canvas pixel).
//
// A picture is known by a key that names everything its pixels follow from.
// None is held here: a picture goes when the last item showing it lets go.
//
// Keys that differ in the part held alone name windows of one picture, since
// a region of a redraw is that region of the whole redraw bit for bit: a
// picture made while another window of it is shown is made as a window of
// the same whole (DisplayImage::Pixels::whole), so that what is kept of one
// window's pixels, such as their conversion for the screen, serves the next
// without comparing them.
class SharedDisplayImages {
public:
    struct Key {
        std::uint64_t source = 0;  // the serial of the pixels it is drawn from
        Look look;                 // and the look they are read through
        int drawn_width = 0;       // what they are resampled to, before the turn
        int drawn_height = 0;
        int angle = 0;
        int width = 0;  // the display picture, and the part of it held
        int height = 0;
        Rect shown;
        ImageBox box;

        friend bool operator==(const Key&, const Key&) = default;
    };

    // The picture of `key` that an item still shows, else `make(whole)`'s,
    // which is known by `key` from then on: `whole` is that of a window of
    // the same picture still shown, or a new one. What `make` throws goes
    // through, and nothing is known by `key` then.
    DisplayImage find_or_make(const Key& key, const std::function<DisplayImage(std::uint64_t whole)>& make);

private:
    std::vector<std::pair<Key, std::weak_ptr<const DisplayImage::Pixels>>> known_;
};

}  // namespace cobble
