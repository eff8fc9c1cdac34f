#pragma once

#include <filesystem>

#include "pixels/picture.h"

namespace cobble::test {

// Writes `picture` as an 8-bit RGBA PNG file, with the PNG writer of the
// build tools (tools/png_writer.h).
void write_png(const std::filesystem::path& path, const Picture& picture);

}  // namespace cobble::test
