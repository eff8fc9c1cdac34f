#include "spng_reference.h"

#include <spng.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pixels/size_limits.h"
#include "png/png_chunks.h"

namespace cobble {

namespace {

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

std::uint8_t to_8_bits(std::uint16_t v) { return std::uint8_t((std::uint32_t(v) * 255 + 32767) / 65535); }

}  // namespace

Picture read_png_with_spng(std::span<const std::uint8_t> bytes, std::string_view name) {
    std::unique_ptr<spng_ctx, ContextFree> owned(spng_ctx_new(0));
    spng_ctx* ctx = owned.get();
    const auto check = [&](int error) {
        if (error != SPNG_OK) throw std::runtime_error(std::string(name) + ": " + spng_strerror(error));
    };
    check(spng_set_png_buffer(ctx, bytes.data(), bytes.size()));
    check(spng_set_image_limits(ctx, max_drawn_side, max_drawn_side));
    check(spng_set_chunk_limits(ctx, max_ancillary_chunk_bytes, max_ancillary_bytes));
    spng_ihdr header{};
    check(spng_get_ihdr(ctx, &header));
    // 16-bit files are decoded at full depth so that a key colour is matched
    // against all 16 bits; the rounding to 8 bits is done here.
    const bool deep = header.bit_depth == 16;
    const int format = deep ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    std::size_t decoded_bytes = 0;
    check(spng_decoded_image_size(ctx, format, &decoded_bytes));
    PictureWriter picture(int(header.width), int(header.height));
    if (deep) {
        std::vector<std::uint16_t> samples(decoded_bytes / 2);
        check(spng_decode_image(ctx, samples.data(), decoded_bytes, format, SPNG_DECODE_TRNS));
        std::transform(samples.begin(), samples.end(), picture.data(), to_8_bits);
    } else {
        check(spng_decode_image(ctx, picture.data(), decoded_bytes, format, SPNG_DECODE_TRNS));
    }
    // The decoder stops at the end of the compressed stream; reading the rest
    // of the file checks what follows.
    check(spng_decode_chunks(ctx));
    return picture;
}

}  // namespace cobble
