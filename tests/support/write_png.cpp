#include "write_png.h"

#include <spng.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace cobble::test {

void write_png(const std::filesystem::path& path, const Picture& picture) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) throw std::runtime_error(path.string() + ": cannot create");
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(picture.width);
    ihdr.height = std::uint32_t(picture.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int error = spng_set_png_file(ctx.get(), file.get());
    if (!error) error = spng_set_ihdr(ctx.get(), &ihdr);
    if (!error)
        error =
            spng_encode_image(ctx.get(), picture.rgba.data(), picture.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (error) throw std::runtime_error(path.string() + ": cannot encode: " + spng_strerror(error));
}

}  // namespace cobble::test
