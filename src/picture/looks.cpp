#include "picture/looks.h"

#include <algorithm>
#include <optional>

#include "pixels/brightness_rows.h"
#include "pixels/channel_map_rows.h"
#include "pixels/fill_rows.h"
#include "pixels/worker_pool.h"

namespace cobble {

namespace {

// One pass from `in` to a picture of its size, in the pixels of `recycled`
// where they can be had, rows shared over the cores: operation(from, to,
// bytes) for runs of whole rows. Each pixel is read before it is written, so
// `in` may be `recycled` itself.
template <typename RowsOperation>
Picture map_rows(const Picture& in, Picture& recycled, RowsOperation operation) {
    const std::uint8_t* const source = in.rgba.data();
    const int width = in.width;
    const int height = in.height;
    PictureWriter out(width, height, recycled);
    const std::size_t row_bytes = std::size_t(width) * 4;
    split_rows(height, std::int64_t(width) * height * 4, [&](int, int begin, int end) {
        operation(source + std::size_t(begin) * row_bytes, out.pixel(0, begin), std::size_t(end - begin) * row_bytes);
    });
    return out;
}

// R, G and B of `bytes` bytes of pixels through `map`: a single brightness
// step by its arithmetic, fast in every vector target's lanes, and any other
// map by its table.
void channel_rows(const std::uint8_t* from, std::uint8_t* to, std::size_t bytes, const ChannelMap& map) {
    if (const std::optional<unsigned> tenths = map.single_step())
        brighten_tenths(from, to, bytes, *tenths);
    else
        map_channels_rows(from, to, bytes, map.table());
}

}  // namespace

Picture fill_silhouette(const Picture& original, Color color, Picture& recycled) {
    const std::uint8_t flat[4] = {color.r, color.g, color.b, color.a};
    return map_rows(original, recycled, [&flat](const std::uint8_t* from, std::uint8_t* to, std::size_t bytes) {
        fill_silhouette_rows(from, to, bytes, flat);
    });
}

Picture fill_silhouette(const Picture& original, Color color) {
    Picture fresh;
    return fill_silhouette(original, color, fresh);
}

Picture adjust_brightness(const Picture& image, double factor, Picture& recycled) {
    ChannelMap step;
    step.then_brighten(brightness_tenths(factor));
    return map_channels(image, step, recycled);
}

Picture map_channels(const Picture& image, const ChannelMap& map, Picture& recycled) {
    return map_rows(image, recycled, [&](const std::uint8_t* from, std::uint8_t* to, std::size_t bytes) {
        channel_rows(from, to, bytes, map);
    });
}

Picture fill_silhouette(const Picture& original, Color color, const ChannelMap& then, Picture& recycled) {
    if (then.identity()) return fill_silhouette(original, color, recycled);
    const std::uint8_t flat[4] = {color.r, color.g, color.b, color.a};
    return map_rows(original, recycled, [&](const std::uint8_t* from, std::uint8_t* to, std::size_t bytes) {
        // Mapped while the filled pixels are still in cache.
        constexpr std::size_t chunk = 32 * 1024;
        for (std::size_t done = 0; done < bytes; done += chunk) {
            const std::size_t n = std::min(chunk, bytes - done);
            fill_silhouette_rows(from + done, to + done, n, flat);
            channel_rows(to + done, to + done, n, then);
        }
    });
}

Picture adjust_brightness(const Picture& image, double factor) {
    Picture fresh;
    return adjust_brightness(image, factor, fresh);
}

}  // namespace cobble
