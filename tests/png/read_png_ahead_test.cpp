// Pictures large enough to be inflated on a thread of their own, ahead of
// the unfiltering: the same pixels, the same refusals, the same sharing with
// a likely picture as on one thread.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "decoder_agreement.h"
#include "png/png_file.h"
#include "png_builder.h"
#include "refusal.h"

namespace cobble {
namespace {

// 1100 x 1000 RGBA: 4.4 MB of scanlines, past the size that inflates ahead,
// in many batches with a part batch at the end.
RawPicture large_picture(int bit_depth = 8, std::uint32_t width = 1100, std::uint32_t height = 1000) {
    RawPicture raw{width, height, bit_depth, ColorType::rgb_alpha, false, {}};
    raw.samples.resize(std::size_t(width) * height * 4);
    const std::uint32_t top = (1u << bit_depth) - 1;
    std::uint32_t seed = 5;
    for (std::size_t i = 0; i < raw.samples.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        raw.samples[i] = std::uint16_t(((i / 4 % width) * 3 + (seed >> 29)) & top);
    }
    raw.filters = {1, 2, 3, 4, 0, 4};
    return raw;
}

Bytes with_data(const RawPicture& picture, const Bytes& data) {
    return png_file(
        {ihdr(picture.width, picture.height, picture.bit_depth, picture.type, false), {"IDAT", data}, {"IEND", {}}});
}

// The picture's zlib stream up to half its scanlines, then a block of the
// type deflate reserves.
Bytes broken_halfway(const RawPicture& raw) {
    const Bytes whole = image_data(raw);
    std::vector<std::uint8_t> lines(std::size_t(raw.height) * (raw.width * 4 + 1));
    uLongf size = uLongf(lines.size());
    EXPECT_EQ(uncompress(lines.data(), &size, whole.data(), uLong(whole.size())), Z_OK);
    z_stream z{};
    deflateInit(&z, 6);
    Bytes out(lines.size());
    z.next_in = lines.data();
    z.avail_in = uInt(lines.size() / 2);
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FULL_FLUSH);
    out.resize(z.total_out);
    deflateEnd(&z);
    out.insert(out.end(), {0x07, 0, 0, 0, 0, 0, 0, 0});
    return out;
}

TEST(InflateAhead, ReadsAsLibspngDoes) {
    for (const int depth : {8, 16}) {
        const RawPicture raw = depth == 8 ? large_picture() : large_picture(16, 700, 800);
        for (const int data_chunks : {1, 7}) {
            std::string detail;
            EXPECT_EQ(compare_decoders(png_file(png_chunks(raw, {}, data_chunks)), &detail), Agreement::same_pixels)
                << depth << "-bit in " << data_chunks << " chunks: " << detail;
        }
    }
}

TEST(InflateAhead, RefusesAsOnOneThread) {
    const RawPicture raw = large_picture();
    const Bytes data = image_data(raw);
    RawPicture fewer_rows = raw;
    fewer_rows.height -= 1;
    fewer_rows.samples.resize(fewer_rows.samples.size() - std::size_t(raw.width) * 4);
    const Bytes damaged = broken_halfway(raw);
    Bytes trailing = data;
    trailing.push_back(0);
    Bytes bad_checksum = data;
    bad_checksum.back() ^= 1;
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    const Case cases[] = {
        {"damaged halfway", with_data(raw, damaged), "damaged (IDAT stream error)"},
        {"stream checksum", with_data(raw, bad_checksum), "damaged (IDAT checksum mismatch)"},
        {"data after the stream", with_data(raw, trailing), "damaged (data after the end of the IDAT stream)"},
        {"data for fewer rows", with_data(raw, image_data(fewer_rows)), "damaged (the picture data is short)"},
        {"data for more rows", with_data(fewer_rows, data), "damaged (the picture data is too long)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal(c.file, "large.png"), "large.png: " + c.reason) << c.name;
    }
}

class InflateAheadFile : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path_); }

    void write(const RawPicture& raw, const std::vector<Chunk>& before_data = {}) const {
        write_file(path_, png_file(png_chunks(raw, before_data, 3)));
    }

    std::filesystem::path path_ = std::filesystem::path(testing::TempDir()) / "inflate_ahead.png";
};

// Another file of the same pixels shares them; a file that differs in one of
// its last rows holds its own.
TEST_F(InflateAheadFile, SharesRowsWithTheLikelyPicture) {
    RawPicture raw = large_picture();
    write(raw);
    const Picture first = read_png(path_);
    write(raw, {{"tEXt", {'N', 'o', 't', 'e', 0, 'x'}}});
    const Picture same = read_png(path_, first);
    EXPECT_TRUE(same.rgba.shares(first.rgba));

    raw.samples[raw.samples.size() - 100] ^= 1;
    write(raw);
    const Picture changed = read_png(path_, first);
    EXPECT_FALSE(changed.rgba.shares(first.rgba));
    EXPECT_EQ(changed, read_png(path_));
    EXPECT_NE(changed, first);
}

}  // namespace
}  // namespace cobble
