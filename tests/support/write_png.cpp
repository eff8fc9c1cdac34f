/*
 * Hands a Picture's size and RGBA bytes to the PNG writer, for tests.
 */
#include "write_png.h"

#include "png_writer.h"

namespace cobble::test {

void write_png(const std::filesystem::path& path, const Picture& picture) {
    cobble::write_png(path, std::uint32_t(picture.width), std::uint32_t(picture.height), picture.rgba);
}

}  // namespace cobble::test
