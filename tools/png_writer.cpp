/*
 * Encodes an RGBA buffer to disk in one pass: open the file, describe the image to libspng,
 * encode, then close with a check, turning a failure at each stage into an exception that starts
 * with the path.
 */
#include "png_writer.h"

#include <spng.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace cobble {

void write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
               std::span<const std::uint8_t> rgba) {
    struct FileClose {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    struct ContextFree {
        void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
    };
    // Declared before the encoder so that, when a throw unwinds, the encoder is freed while its
    // file is still open.
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.string().c_str(), "wb"));
    if (!file) throw std::runtime_error(path.string() + ": cannot create");
    std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) throw std::runtime_error(path.string() + ": out of memory for the encoder");
    // Zeroed fields select the standard compression and filter methods and no interlacing.
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    // The first error skips the later calls and is the one reported.
    int error = spng_set_png_file(ctx.get(), file.get());
    if (error == SPNG_OK) error = spng_set_ihdr(ctx.get(), &header);
    if (error == SPNG_OK) {
        // The length must match the header: 2 x 3 pixels need 2 * 3 * 4 = 24 bytes. Finalizing
        // writes the end chunk.
        error = spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    }
    if (error != SPNG_OK) throw std::runtime_error(path.string() + ": cannot write: " + spng_strerror(error));
    // The encoder holds the file, so it goes first; a failed close is a failed write.
    ctx.reset();
    // Releasing first keeps the deleter from closing the file twice.
    if (std::fclose(file.release()) != 0) throw std::runtime_error(path.string() + ": cannot write");
}

}  // namespace cobble
