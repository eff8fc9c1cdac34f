// Files that must be refused, each with a message that names the file and
// says why.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "png/png_file.h"
#include "png_builder.h"
#include "refusal.h"

namespace cobble {
namespace {

// The samples step through (i * 37) % 251, which repeats only after 251 samples and stays at or
// below 250, so each value fits 8 bits and the rows of 96 RGBA samples differ from one another.
RawPicture small_picture(ColorType type = ColorType::rgb_alpha) {
    RawPicture picture{24, 16, 8, type, false, {}};
    picture.samples.resize(std::size_t(24) * 16 * std::size_t(channels(type)));
    for (std::size_t i = 0; i < picture.samples.size(); ++i) picture.samples[i] = std::uint16_t((i * 37) % 251);
    return picture;
}

Bytes good_file() { return png_file(png_chunks(small_picture(), {}, 2)); }

// The file with the byte at `at` changed.
Bytes flipped(Bytes file, std::size_t at) {
    file.at(at) ^= 0x5a;
    return file;
}

// The offset of the last byte of the chunk's checksum.
std::size_t checksum_end(const Bytes& file, const std::string& type) {
    const std::size_t at = last_chunk_at(file, type);
    // A chunk is its length, big-endian in four bytes, four bytes of type, the data and a
    // four-byte checksum. For an IHDR at offset 8 with length 13 the result is 8 + 8 + 13 + 3 =
    // 32.
    const std::size_t length = (std::size_t(file[at]) << 24) | (std::size_t(file[at + 1]) << 16) |
                               (std::size_t(file[at + 2]) << 8) | std::size_t(file[at + 3]);
    return at + 8 + length + 3;
}

// A file whose header states `width` x `height` and whose image data is a few
// bytes: a decoder that allocates before checking would ask for the full size.
Bytes header_only(std::uint32_t width, std::uint32_t height) {
    // The four bytes are a zlib header and an empty final deflate block, so the stated size is the
    // only large thing in the file.
    return png_file(
        {ihdr(width, height, 8, ColorType::rgb_alpha, false), {"IDAT", {0x78, 0x9c, 0x03, 0x00}}, {"IEND", {}}});
}

struct Refusal {
    const char* name;
    Bytes file;
    std::string reason;  // the message after "<file>: "
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// A file of `picture`'s header with `data` in its one IDAT chunk.
Bytes with_data(const RawPicture& picture, const Bytes& data) {
    // Only the header fields of `picture` are used, not its samples, so a case can pair a header
    // with data made for another height.
    return png_file(
        {ihdr(picture.width, picture.height, picture.bit_depth, picture.type, false), {"IDAT", data}, {"IEND", {}}});
}

Bytes compressed(const Bytes& bytes) {
    // Goes in as the room in `out`, the worst case for this input, and comes back from compress as
    // the length written, to which `out` is then cut.
    uLongf size = compressBound(uLong(bytes.size()));
    Bytes out(size);
    compress(out.data(), &size, bytes.data(), uLong(bytes.size()));
    out.resize(size);
    return out;
}

// The picture's zlib stream followed by `extra`.
Bytes data_and(const Bytes& extra) {
    Bytes data = image_data(small_picture());
    data.insert(data.end(), extra.begin(), extra.end());
    return data;
}

std::vector<Refusal> refusals() {
    const Bytes good = good_file();
    const Bytes data = image_data(small_picture());
    RawPicture fewer_rows = small_picture();
    // Height and samples shrink together: 15 rows, 1440 of the 1536 samples, equal to the first 15
    // rows of the full picture.
    fewer_rows.height -= 1;
    fewer_rows.samples.resize(fewer_rows.samples.size() - std::size_t(fewer_rows.width) * 4);
    // Scanlines of the right size, the third of filter type 5.
    Bytes unknown_filter(std::size_t(16) * (24 * 4 + 1));
    // A scanline is 97 bytes, the filter byte and 24 pixels of 4, so the third starts at 194. The
    // rest stays zero, which is filter type 0; PNG defines only 0 to 4.
    unknown_filter[2 * (24 * 4 + 1)] = 5;
    const Bytes one_data = png_file(png_chunks(small_picture()));
    const std::size_t last_data = last_chunk_at(good, "IDAT");
    Bytes without_end = good;
    without_end.resize(last_chunk_at(good, "IEND"));
    // Flipping a byte of a finished file breaks a chunk's checksum, while with_data gets bytes
    // altered beforehand, so the chunk around them is sound and the fault has to be found in the
    // zlib stream or the scanlines. There, byte 0 belongs to the zlib header and the last byte to
    // its Adler-32. For 6000 x 1 the scanline takes 24001 bytes, but deflate expands at most about
    // 1032 to 1, some 4128 bytes from four.
    return {
        {"Empty", {}, "empty file"},
        {"NotPng", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "not a PNG file"},
        {"ShorterThanSignature", Bytes{0x89, 'P', 'N'}, "not a PNG file"},
        {"CutInsideImageData", Bytes(good.begin(), good.begin() + std::ptrdiff_t(last_data + 20)),
         "truncated (the file ends early)"},
        {"EndsAfterImageData", without_end, "truncated (the file ends early)"},
        {"HeaderChecksum", flipped(good, checksum_end(good, "IHDR")), "damaged (checksum mismatch)"},
        {"LastDataChecksum", flipped(good, checksum_end(good, "IDAT")), "damaged (checksum mismatch)"},
        {"OnlyDataChecksum", flipped(one_data, checksum_end(one_data, "IDAT")), "damaged (checksum mismatch)"},
        {"BadCompressedData", with_data(small_picture(), flipped(image_data(small_picture()), 0)),
         "damaged (IDAT stream error)"},
        {"DataChecksum", with_data(small_picture(), flipped(image_data(small_picture()), data.size() - 1)),
         "damaged (IDAT checksum mismatch)"},
        {"DataAfterTheStream", with_data(small_picture(), data_and({0})),
         "damaged (data after the end of the IDAT stream)"},
        {"DataForFewerRows", with_data(small_picture(), image_data(fewer_rows)), "damaged (the picture data is short)"},
        {"DataForMoreRows", with_data(fewer_rows, image_data(small_picture())),
         "damaged (the picture data is too long)"},
        {"UnknownFilter", with_data(small_picture(), compressed(unknown_filter)), "damaged (invalid filter type)"},
        {"HugeHeader", header_only(100000, 100000),
         "damaged (its picture data is too short for 100000 x 100000 pixels)"},
        {"WideHeader", header_only(1048577, 1), "1048577 x 1 pixels is over the limit of 1048576 pixels a side"},
        {"TallHeader", header_only(1, 1048577), "1 x 1048577 pixels is over the limit of 1048576 pixels a side"},
        {"DataShortOfTheHeader", header_only(6000, 1), "damaged (its picture data is too short for 6000 x 1 pixels)"},
        {"ZeroWidth", header_only(0, 16), "damaged (invalid image width)"},
        {"PaletteWithoutPalette", png_file(png_chunks(small_picture(ColorType::palette))),
         "damaged (missing PLTE for indexed image)"},
    };
}

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, FromMemoryWithTheReason) {
    const Refusal& r = GetParam();
    EXPECT_EQ(refusal(r.file, "in/memory.png"), "in/memory.png: " + r.reason);
}

// refusals() runs while the tests are registered, before any of them starts. Each name becomes
// part of a test name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Png, Refused, testing::ValuesIn(refusals()),
                         [](const auto& row) { return std::string(row.param.name); });

// Metadata the editor never uses may not claim memory without bound.
TEST(Png, RefusesTooMuchAncillaryData) {
    // One chunk is 1 MiB, well under the limit; it is the 40 together, 40 MiB, that pass 32 MiB.
    Chunk text{"tEXt", Bytes(std::size_t{1} << 20, 'a')};
    text.data[7] = 0;  // ends the keyword "aaaaaaa"
    const Bytes file = png_file(png_chunks(small_picture(), std::vector<Chunk>(40, text)));
    EXPECT_EQ(refusal(file, "notes.png"),
              "notes.png: needs more memory than allowed (ancillary chunks are limited to 32 MiB)");
}

// A folder of its own per test, removed afterwards.
class PngFile : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::path(testing::TempDir()) /
                  ("png_file_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left behind; a folder that does
        // not exist is no error.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path write(const std::string& name, const Bytes& bytes) {
        const std::filesystem::path path = folder_ / name;
        write_file(path, bytes);
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(PngFile, ReadsAGoodFile) {
    const Picture picture = read_png(write("good.png", good_file()));
    ASSERT_EQ(picture.width, 24);
    ASSERT_EQ(picture.height, 16);
    const RawPicture raw = small_picture();
    for (std::size_t i = 0; i < raw.samples.size(); ++i) ASSERT_EQ(picture.rgba[i], raw.samples[i]) << i;
}

TEST_F(PngFile, MessagesNameTheFile) {
    const std::filesystem::path missing = folder_ / "conver2.png";
    EXPECT_EQ(refusal(missing), missing.string() + ": cannot open: No such file or directory");
    // On Linux a folder can be opened for reading and fails only at the read, hence another
    // message than the missing file's.
    EXPECT_EQ(refusal(folder_), folder_.string() + ": cannot read: Is a directory");
    const std::filesystem::path empty = write("empty.png", {});
    EXPECT_EQ(refusal(empty), empty.string() + ": empty file");
    const std::filesystem::path damaged = write("damaged.png", flipped(good_file(), checksum_end(good_file(), "IDAT")));
    EXPECT_EQ(refusal(damaged), damaged.string() + ": damaged (checksum mismatch)");
}

}  // namespace
}  // namespace cobble
