// The size rules: what a file claims is checked before anything of that size
// is allocated, and no fixed area limit turns a large picture away.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "pixels/memory_budget.h"
#include "png/png_file.h"
#include "png_builder.h"
#include "refusal.h"

namespace cobble {
namespace {

// The zlib stream of `rows` scanlines of filter "none", each `row` after its
// filter byte, compressed a row at a time so that no test holds them whole.
Bytes flat_data(const Bytes& row, std::uint32_t rows) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    Bytes scanline{0};
    scanline.insert(scanline.end(), row.begin(), row.end());
    Bytes out;
    std::vector<std::uint8_t> piece(1 << 16);
    for (std::uint32_t y = 0; y <= rows; ++y) {
        z.next_in = scanline.data();
        z.avail_in = y < rows ? uInt(scanline.size()) : 0;
        const int flush = y < rows ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = piece.data();
            z.avail_out = uInt(piece.size());
            deflate(&z, flush);
            out.insert(out.end(), piece.data(), z.next_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

Bytes file_of(std::uint32_t width, std::uint32_t height, ColorType type, const Bytes& data) {
    return png_file({ihdr(width, height, 8, type, false), {"IDAT", data}, {"IEND", {}}});
}

// Under a budget where any allocation of the claimed size would fail, the
// refusal for too little data shows that nothing was allocated first.
TEST(PngSizes, SmallFileClaimingAHugePictureIsRefusedBeforeAllocating) {
    const MemoryBudgetForTests budget(std::uint64_t{1} << 20, true);
    // Real picture data for 64 rows, as many bytes as it takes.
    const Bytes data = flat_data(Bytes(std::size_t(100000) * 4, 0x80), 64);
    EXPECT_EQ(refusal(file_of(100000, 100000, ColorType::rgb_alpha, data), "claims.png"),
              "claims.png: damaged (its picture data is too short for 100000 x 100000 pixels)");
    EXPECT_EQ(refusal(file_of(1 << 20, 1 << 20, ColorType::rgb_alpha, data), "claims.png"),
              "claims.png: damaged (its picture data is too short for 1048576 x 1048576 pixels)");
}

// A file whose data could be that large is refused by the budget, naming the
// file and the picture.
TEST(PngSizes, PictureOverTheBudgetIsRefusedNamingTheFile) {
    const Bytes file = file_of(4000, 4000, ColorType::grey, flat_data(Bytes(4000, 7), 4000));
    const MemoryBudgetForTests budget(std::uint64_t{16} << 20);
    try {
        read_png_bytes(file, "claims.png");
        FAIL() << "read a picture over the budget";
    } catch (const OutOfMemory& e) {
        EXPECT_STREQ(e.what(),
                     "claims.png: cannot read: a 4000 x 4000 picture needs 61.0 MiB, only 16.0 MiB free "
                     "(memory budget)");
    }
}

// 72 million pixels, more than the 2^26 a picture could once have.
TEST(PngSizes, PictureOverTheOldAreaLimitIsRead) {
    const std::uint32_t width = 9000;
    const std::uint32_t height = 8000;
    const Bytes rgb = {0x20, 0x90, 0xe0};
    Bytes row;
    for (std::uint32_t x = 0; x < width; ++x) row.insert(row.end(), rgb.begin(), rgb.end());
    const Picture picture = read_png_bytes(file_of(width, height, ColorType::rgb, flat_data(row, height)), "big.png");
    ASSERT_EQ(picture.width, int(width));
    ASSERT_EQ(picture.height, int(height));
    const std::uint8_t pixel[4] = {0x20, 0x90, 0xe0, 0xff};
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        ASSERT_EQ(std::memcmp(picture.rgba.data() + i, pixel, 4), 0) << "pixel " << i / 4;
    }
}

}  // namespace
}  // namespace cobble
