#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "canvas/pixel_buffers.h"
#include "pixels/picture.h"

namespace cobble {

// How a display picture covers its item: the item's rectangle measures
// `width` x `height` canvas pixels, and the picture, drawn at `ratio` device
// pixels per canvas pixel, is centred on it to the nearest device pixel (see
// device_start()).
struct ImageBox {
    int width = 0;
    int height = 0;
    double ratio = 1;

    friend bool operator==(const ImageBox&, const ImageBox&) = default;
};

// Writes a display picture's held pixels: premultiplied 32-bit ARGB
// (0xAARRGGBB in native byte order), rows `stride` pixels apart.
using DrawPixels = std::function<void(std::uint32_t* pixels, std::ptrdiff_t stride)>;

// A picture in the form the canvas draws: a `width()` x `height()` picture
// of which only the pixels of `shown()` are held (all of them, unless it was
// made with a smaller shown rectangle); the rest is never drawn. Cheap to
// copy: copies share pixels.
class DisplayImage {
public:
    DisplayImage();
    ~DisplayImage();
    DisplayImage(const DisplayImage&);
    DisplayImage& operator=(const DisplayImage&);

    // Its size in pixels of its own, which are device pixels when it was
    // made for a screen of more than one device pixel per canvas pixel.
    int width() const;
    int height() const;
    // The part held, within 0 .. width() - 1 x 0 .. height() - 1.
    Rect shown() const;
    // The device pixels per canvas pixel it was made at.
    double ratio() const;
    // The held pixels back as straight RGBA, for tests and checks.
    Picture to_picture() const;

    // What the canvas keeps of it: the sizes, and the held pixels in a
    // buffer of the pool, shown.height rows of shown.width pixels.
    struct Pixels {
        int width = 0;
        int height = 0;
        Rect shown;
        ImageBox box;
        // Unique to these pixels for the life of the program, so that a
        // composite knows them again without holding them.
        std::uint64_t serial = 0;
        // Pictures of one non-zero `whole` are windows of one picture (the
        // same width and height): their pixels are the same wherever both
        // hold them. 0 for a picture known as no other's window.
        std::uint64_t whole = 0;
        PixelBuffers::Loan buffer;  // empty when shown is

        const std::uint32_t* data() const { return buffer ? buffer->pixels.get() : nullptr; }
    };
    const std::shared_ptr<const Pixels>& pixels() const { return pixels_; }
    // A handle on the pixels another handle holds.
    explicit DisplayImage(std::shared_ptr<const Pixels> pixels);

    // A picture of `width` x `height` pixels, a window of `whole` (0 for
    // none), of which `draw` writes those of `shown` (not called when it is
    // empty) into a buffer of `pool`, which
    // goes back to the pool when `draw` throws. Throws, naming the sizes,
    // when `shown` does not lie within the picture, a size is beyond the
    // limits, or the memory cannot be had.
    static DisplayImage make(PixelBuffers& pool, int width, int height, const Rect& shown, const ImageBox& box,
                             std::uint64_t whole, const DrawPixels& draw);

private:
    std::shared_ptr<const Pixels> pixels_;
};

// Premultiplied 32-bit ARGB pixels, `width` x `height`, rows `stride` apart,
// as straight RGBA.
Picture straight_picture(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride);

}  // namespace cobble
