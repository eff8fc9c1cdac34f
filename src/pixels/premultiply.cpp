/*
 * Premultiplies a picture into ARGB words row by row; no row depends on another, so split_rows()
 * may divide them.
 */
#include "pixels/premultiply.h"

#include "pixels/premultiply_rows.h"
#include "pixels/worker_pool.h"

namespace cobble {

void premultiply_argb32(const Picture& picture, std::uint32_t* out, std::ptrdiff_t stride) {
    // Widened before multiplying, since 50000 x 50000 pixels overflow a 32-bit int.
    split_rows(picture.height, std::int64_t{picture.width} * picture.height, [&](int, int begin, int end) {
        for (int y = begin; y < end; ++y) {
            premultiply_argb_row(picture.pixel(0, y), out + std::ptrdiff_t(y) * stride, picture.width);
        }
    });
}

}  // namespace cobble
