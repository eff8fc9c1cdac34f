// The one PNG writer of the build tools, the tests and the benchmarks: what
// it writes reads back as the very pixels it was given, and a file it cannot
// write is refused by name.

#include "png_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "png/png_file.h"
#include "spng_reference.h"
#include "test_pictures.h"

namespace cobble {
namespace {

class PngWriter : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The message of a write that fails, or "(written)".
    static std::string failure(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                               const Picture& pixels) {
        try {
            write_png(path, width, height, pixels.rgba);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(written)";
    }

    // A folder of its own per test, as tests may run side by side.
    std::filesystem::path folder_ =
        std::filesystem::path(testing::TempDir()) /
        ("png_writer_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
};

std::vector<std::uint8_t> bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Straight alpha is kept as it is, the colour under a fully transparent pixel
// too, by the editor's reader and by libspng alike, whatever the size.
TEST_F(PngWriter, PixelsReadBackUnchanged) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{3, 64}, std::pair{200, 150}}) {
        const Picture picture = test::detailed_picture(width, height, 3);
        const std::filesystem::path path = folder_ / (std::to_string(width) + "x" + std::to_string(height) + ".png");
        write_png(path, std::uint32_t(width), std::uint32_t(height), picture.rgba);
        EXPECT_EQ(read_png(path), picture) << path;
        EXPECT_EQ(read_png_with_spng(bytes_of(path), path.string()), picture) << path;
    }
}

TEST_F(PngWriter, NamesTheFileItCannotWrite) {
    const Picture picture = test::flat_picture(4, 3, {10, 20, 30, 255});
    const std::filesystem::path no_folder = folder_ / "missing" / "picture.png";
    EXPECT_EQ(failure(no_folder, 4, 3, picture), no_folder.string() + ": cannot create");
    // Pixels for fewer rows than the file would claim.
    const std::filesystem::path short_pixels = folder_ / "short.png";
    EXPECT_EQ(failure(short_pixels, 4, 4, picture), short_pixels.string() + ": cannot write: invalid buffer size");
}

}  // namespace
}  // namespace cobble
