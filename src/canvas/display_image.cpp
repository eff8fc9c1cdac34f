/*
 * Builds pixel blocks for the canvas and reads them back. make() checks the sizes, borrows a
 * buffer from the pool, has the caller's function write it and publishes the result as shared
 * const pixels, which copies of a handle then have in common. A default-made handle holds no
 * pixels and answers with zero sizes and a ratio of 1.
 */
#include "canvas/display_image.h"

#include <QImage>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "pixels/geometry.h"
#include "pixels/next_serial.h"
#include "pixels/size_limits.h"

namespace cobble {

DisplayImage::DisplayImage() = default;
DisplayImage::DisplayImage(std::shared_ptr<const Pixels> pixels) : pixels_(std::move(pixels)) {}
DisplayImage::~DisplayImage() = default;
DisplayImage::DisplayImage(const DisplayImage&) = default;
DisplayImage& DisplayImage::operator=(const DisplayImage&) = default;

int DisplayImage::width() const { return pixels_ ? pixels_->width : 0; }
int DisplayImage::height() const { return pixels_ ? pixels_->height : 0; }
Rect DisplayImage::shown() const { return pixels_ ? pixels_->shown : Rect{}; }
double DisplayImage::ratio() const { return pixels_ ? pixels_->box.ratio : 1.0; }

Picture DisplayImage::to_picture() const {
    // Pixels made with an empty shown rectangle have no buffer, so data() is null for them too.
    if (!pixels_ || !pixels_->data()) return Picture();
    return straight_picture(pixels_->data(), pixels_->shown.width, pixels_->shown.height, pixels_->shown.width);
}

DisplayImage DisplayImage::make(PixelBuffers& pool, int width, int height, const Rect& shown, const ImageBox& box,
                                std::uint64_t whole, const DrawPixels& draw) {
    // Added in 64 bits because the sum of two large ints could overflow. In a picture 100 wide, a
    // shown part at left 60 may be 40 wide (60 + 40 = 100) but not 41.
    const bool inside = shown.left >= 0 && shown.top >= 0 && shown.width >= 0 && shown.height >= 0 &&
                        std::int64_t{shown.left} + shown.width <= width &&
                        std::int64_t{shown.top} + shown.height <= height;
    if (width <= 0 || height <= 0 || !within_draw_limits(width, height) || !inside ||
        !within_size_limits(shown.width, shown.height))
        throw std::invalid_argument("cannot make a " + size_text(width, height) + " display picture showing " +
                                    size_text(shown.width, shown.height) + " pixels at (" + std::to_string(shown.left) +
                                    ", " + std::to_string(shown.top) + ")");
    auto pixels = std::make_shared<Pixels>();
    pixels->width = width;
    pixels->height = height;
    pixels->shown = shown;
    pixels->box = box;
    pixels->serial = next_serial();
    pixels->whole = whole;
    if (!shown.empty()) {
        // take() hands buffers on uncleared and rounded up (1100 pixels get 1280 words), so `draw`
        // has to write every shown pixel, and rows follow one another at shown.width whatever the
        // capacity.
        pixels->buffer = pool.take(std::size_t(shown.width) * std::size_t(shown.height));
        draw(pixels->buffer->pixels.get(), shown.width);
    }
    DisplayImage display;
    display.pixels_ = std::move(pixels);
    return display;
}

Picture straight_picture(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t stride) {
    // The toolkit's conversion divides colour back by alpha, rounding as the
    // canvas always has.
    const QImage premultiplied(reinterpret_cast<const uchar*>(pixels), width, height, qsizetype(stride) * 4,
                               QImage::Format_ARGB32_Premultiplied);
    // The wrapped image only borrows `pixels`; the conversion makes memory of its own, with bytes
    // in the order R, G, B, A on any machine.
    const QImage straight = premultiplied.convertToFormat(QImage::Format_RGBA8888);
    PictureWriter picture(width, height);
    for (int y = 0; y < height; ++y)
        std::copy_n(straight.constScanLine(y), std::size_t(width) * 4, picture.pixel(0, y));
    return picture;
}

}  // namespace cobble
