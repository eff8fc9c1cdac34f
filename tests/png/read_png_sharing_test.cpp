// Reading a file again against the picture read from it before: equal pixels
// are shared, not held twice, whether the file's bytes are the same or only
// its pixels, and any difference gives pixels of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "png/png_file.h"
#include "png_builder.h"

namespace cobble {
namespace {

struct Layout {
    const char* name;
    int bit_depth;
    bool interlaced;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

const Layout layouts[] = {
    {"Rgba8", 8, false},
    {"Rgba16", 16, false},
    {"Rgba8Interlaced", 8, true},
};

class ReadAgain : public testing::TestWithParam<Layout> {
protected:
    // A file of its own per test and layout, as tests may run side by side.
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = std::filesystem::path(testing::TempDir()) / ("read_again_" + name + ".png");
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // A 17 x 13 picture; `changed_row`, when not negative, has one sample of
    // its own in that row.
    RawPicture picture(int changed_row = -1) const {
        RawPicture raw{17, 13, GetParam().bit_depth, ColorType::rgb_alpha, GetParam().interlaced, {}};
        const std::uint32_t top = (1u << raw.bit_depth) - 1;
        for (std::uint32_t i = 0; i < 17 * 13 * 4; ++i)
            raw.samples.push_back(std::uint16_t((i * 2654435761u) % (top + 1)));
        if (changed_row >= 0) {
            std::uint16_t& sample = raw.samples[std::size_t(changed_row) * 17 * 4 + 9];
            sample = std::uint16_t(top - sample);
        }
        return raw;
    }

    void write(const RawPicture& raw, const std::vector<Chunk>& before_data = {}) const {
        write_file(path_, png_file(png_chunks(raw, before_data)));
    }

    std::filesystem::path path_;
};

TEST_P(ReadAgain, UnchangedFileSharesThePixels) {
    write(picture());
    const Picture first = read_png(path_);
    const Picture again = read_png(path_, first);
    EXPECT_TRUE(again.rgba.shares(first.rgba));
    EXPECT_EQ(again, first);
}

// The first row, a middle one and the last: rows before the change are taken
// over from the known picture, the rest are decoded into the new buffer.
TEST_P(ReadAgain, ChangedFileHoldsItsOwnPixels) {
    write(picture());
    const Picture first = read_png(path_);
    for (const int row : {0, 6, 12}) {
        write(picture(row));
        const Picture fresh = read_png(path_);
        ASSERT_NE(fresh, first) << "row " << row;
        const Picture again = read_png(path_, first);
        EXPECT_FALSE(again.rgba.shares(first.rgba)) << "row " << row;
        EXPECT_EQ(again, fresh) << "row " << row;
    }
}

// A file whose bytes changed but whose pixels did not (a note added) is
// decoded again, and its rows, all equal, share the known pixels.
TEST_P(ReadAgain, SamePixelsInAnotherFileAreShared) {
    write(picture());
    const Picture first = read_png(path_);
    Chunk note{"tEXt", {}};
    for (const char c : std::string("Comment\0edited", 14)) note.data.push_back(std::uint8_t(c));
    write(picture(), {note});
    const Picture again = read_png(path_, first);
    EXPECT_TRUE(again.rgba.shares(first.rgba));
}

TEST_P(ReadAgain, PictureOfAnotherSizeIsNotCompared) {
    write(picture());
    const Picture first = read_png(path_);
    RawPicture narrower = picture();
    narrower.width = 13;
    narrower.height = 17;
    write(narrower);
    const Picture again = read_png(path_, first);
    EXPECT_EQ(again.width, 13);
    EXPECT_FALSE(again.rgba.shares(first.rgba));
    EXPECT_EQ(again, read_png(path_));
}

// Equal rows do not hide damage after them.
TEST_P(ReadAgain, DamagedFileIsRefusedAlthoughItsRowsMatch) {
    write(picture());
    const Picture first = read_png(path_);
    Bytes bytes = png_file(png_chunks(picture()));
    const std::size_t end = last_chunk_at(bytes, "IEND");
    bytes[end - 1] ^= 0x5a;  // the last byte of the image data's checksum
    write_file(path_, bytes);
    try {
        read_png(path_, first);
        FAIL() << "read a damaged file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), path_.string() + ": damaged (checksum mismatch)");
    }
}

INSTANTIATE_TEST_SUITE_P(Png, ReadAgain, testing::ValuesIn(layouts),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace cobble
