/*
 * Bakes a look into a new picture: each public operation only builds a Look, and one shared pass
 * applies it in bands of rows.
 */
#include "picture/looks.h"

#include "pixels/look_rows.h"
#include "pixels/worker_pool.h"

namespace cobble {

Picture written_out(const LookedPicture& looked) {
    const Picture& in = looked.pixels;
    PictureWriter out(in.width, in.height);
    // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, past a 32-bit int.
    split_rows(in.height, std::int64_t(in.width) * in.height * 4, [&](int, int begin, int end) {
        // A band is one run of pixels, so rows must lie end to end without padding.
        look_rows(looked.look, in.pixel(0, begin), out.pixel(0, begin),
                  std::size_t(in.width) * std::size_t(end - begin));
    });
    return out;
}

Picture fill_silhouette(const Picture& original, Color color) {
    return written_out({original, Look{color, ChannelMap()}});
}

Picture adjust_brightness(const Picture& image, double factor) {
    Look step;
    step.map.then_brighten(brightness_tenths(factor));
    return written_out({image, step});
}

}  // namespace cobble
