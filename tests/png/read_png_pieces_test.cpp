// A file on disk is read a piece at a time and never held whole: the pieces
// fall anywhere in its chunks, and the pixels, the refusals and the file's
// digest are what the same file gives read from memory. The chunk walk is
// also given pieces as small as a byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pixels/file_digest.h"
#include "pixels/memory_budget.h"
#include "png/png_chunks.h"
#include "png/png_decode.h"
#include "png/png_file.h"
#include "png/png_input.h"
#include "png_builder.h"
#include "refusal.h"

namespace cobble {
namespace {

// 1100 x 1000 RGBA of noise: about 4.4 MB of picture data, which deflate
// cannot shrink much, so that it spans many of the file's pieces and is
// inflated on a thread of its own, which then reads the file.
RawPicture noisy_picture() {
    RawPicture raw{1100, 1000, 8, ColorType::rgb_alpha, false, {}};
    raw.samples.resize(std::size_t(raw.width) * raw.height * 4);
    std::uint32_t seed = 11;
    for (std::uint16_t& sample : raw.samples) {
        seed = seed * 1664525u + 1013904223u;
        sample = std::uint16_t(seed >> 24);
    }
    raw.filters = {0, 1, 2, 3, 4};
    return raw;
}

// The picture data in IDAT chunks of these sizes in turn, the last taking
// what is left: empty chunks, chunks of a byte, and one larger than a piece.
std::vector<Chunk> chunks_of_many_sizes(const RawPicture& raw) {
    const Bytes data = image_data(raw);
    const std::size_t sizes[] = {0, 1, 7, 300000, 0, 65536, 3, 500000};
    std::vector<Chunk> chunks{ihdr(raw.width, raw.height, raw.bit_depth, raw.type, false)};
    // Text larger than a piece before the data, and after it.
    chunks.push_back({"tEXt", Bytes(300000, 'n')});
    chunks.back().data[4] = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; at < data.size(); ++i) {
        const std::size_t size = i < std::size(sizes) ? std::min(sizes[i], data.size() - at) : data.size() - at;
        chunks.push_back({"IDAT", Bytes(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + size))});
        at += size;
    }
    chunks.push_back({"zTXt", Bytes(70000, 'z')});
    chunks.back().data[3] = 0;
    chunks.push_back({"IEND", {}});
    return chunks;
}

class PngPieces : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path_); }

    void write(const Bytes& bytes) const { write_file(path_, bytes); }

    // A file of its own per test, as tests may run side by side.
    std::filesystem::path path_ = std::filesystem::path(testing::TempDir()) /
                                  (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png");
};

TEST_F(PngPieces, GiveThePixelsAndTheDigestOfTheWholeFile) {
    const RawPicture raw = noisy_picture();
    Bytes file = png_file(chunks_of_many_sizes(raw));
    // Bytes after IEND are no part of the picture, but are of the file.
    file.insert(file.end(), 5000, 0xee);
    write(file);

    const Picture picture = read_png(path_);
    ASSERT_EQ(picture.width, int(raw.width));
    ASSERT_EQ(picture.height, int(raw.height));
    ASSERT_EQ(picture.rgba.size(), raw.samples.size());
    for (std::size_t i = 0; i < raw.samples.size(); ++i) ASSERT_EQ(picture.rgba[i], raw.samples[i]) << i;

    FileDigest whole;
    whole.add(file);
    ASSERT_NE(picture.rgba.file_digest(), nullptr);
    EXPECT_EQ(*picture.rgba.file_digest(), whole.value());
}

// Damage wherever it lies, in a piece or across two, is refused as it is in
// the same file in memory.
TEST_F(PngPieces, AreRefusedAsTheFileInMemoryIs) {
    const Bytes good = png_file(chunks_of_many_sizes(noisy_picture()));
    const std::size_t large_data = 8 + 25 + 300012 + 12 + 13 + 19;  // the IDAT of 300000 bytes
    ASSERT_EQ(std::string(good.begin() + std::ptrdiff_t(large_data + 4), good.begin() + std::ptrdiff_t(large_data + 8)),
              "IDAT");
    const auto flipped = [&](std::size_t at) {
        Bytes file = good;
        file.at(at) ^= 0x21;
        return file;
    };
    const auto cut = [&](std::size_t at) { return Bytes(good.begin(), good.begin() + std::ptrdiff_t(at)); };
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    const Case cases[] = {
        {"text checksum", flipped(8 + 25 + 300011), "damaged (checksum mismatch)"},
        {"large data chunk's checksum", flipped(large_data + 300011), "damaged (checksum mismatch)"},
        {"data in the large chunk", flipped(large_data + 8 + 270000), "damaged (checksum mismatch)"},
        {"cut in the large chunk", cut(large_data + 8 + 262000), "truncated (the file ends early)"},
        {"cut after the data", cut(good.size() - 70012), "truncated (the file ends early)"},
        {"cut before IEND", cut(good.size() - 12), "truncated (the file ends early)"},
        {"IEND's checksum", flipped(good.size() - 1), "damaged (checksum mismatch)"},
    };
    for (const Case& c : cases) {
        write(c.file);
        EXPECT_EQ(refusal(path_), path_.string() + ": " + c.reason) << c.name;
        EXPECT_EQ(refusal(c.file, "in/memory.png"), "in/memory.png: " + c.reason) << c.name;
    }
}

// The file is never held whole, so it may be larger than the memory budget
// when its picture is not: a sparse file costs no disk space.
TEST_F(PngPieces, FileLargerThanTheMemoryBudgetIsRead) {
    RawPicture raw{24, 16, 8, ColorType::rgb, false, {}};
    raw.samples.assign(std::size_t(24) * 16 * 3, 200);
    write(png_file(png_chunks(raw)));
    std::filesystem::resize_file(path_, std::size_t{48} << 20);
    const MemoryBudgetForTests budget(std::uint64_t{32} << 20);
    const Picture picture = read_png(path_);
    EXPECT_EQ(picture.width, 24);
    EXPECT_EQ(picture.rgba[0], 200);
}

// A file's bytes at most `piece` at a time, wherever that cuts its chunks.
class Piecemeal final : public PngInput {
public:
    Piecemeal(std::span<const std::uint8_t> bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}

    std::span<const std::uint8_t> take(std::size_t most) override {
        const std::span<const std::uint8_t> piece = bytes_.first(std::min({most, piece_, bytes_.size()}));
        bytes_ = bytes_.subspan(piece.size());
        return piece;
    }
    std::uint64_t left_at_most() const override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t piece_;
};

// The pixels the walk and the decode give for `file` taken `piece` bytes at
// a time, or the message they throw.
struct Walked {
    Picture picture;
    std::string message;
};

Walked walked_in_pieces(const Bytes& file, std::size_t piece) {
    Walked walked;
    try {
        Piecemeal input(file, piece);
        PngWalk walk(input, "pieces.png");
        walked.picture = decode_png(walk, nullptr, Picture());
        walk.finish();
    } catch (const std::runtime_error& e) {
        walked.message = e.what();
    }
    return walked;
}

// A 4-bit palette picture with transparency, text before and after its data,
// and its data in five IDAT chunks: every chunk the walk keeps or skips.
Bytes palette_file() {
    RawPicture raw{13, 9, 4, ColorType::palette, false, {}};
    for (std::size_t i = 0; i < std::size_t(13) * 9; ++i) raw.samples.push_back(std::uint16_t(i * 7 % 16));
    raw.filters = {0, 1, 2, 3, 4};
    Bytes palette;
    Bytes alpha;
    for (std::uint8_t i = 0; i < 16; ++i) {
        palette.insert(palette.end(), {std::uint8_t(i * 16), std::uint8_t(255 - i * 9), std::uint8_t(i * 5)});
        alpha.push_back(std::uint8_t(i * 17));
    }
    std::vector<Chunk> chunks =
        png_chunks(raw, {{"tEXt", {'N', 'o', 't', 'e', 0, 'a', 'b'}}, {"PLTE", palette}, {"tRNS", alpha}}, 5);
    chunks.insert(chunks.end() - 1, Chunk{"tIME", {7, 234, 12, 17, 20, 0, 0}});
    return png_file(chunks);
}

// Pieces of any size give what the file taken whole gives: the same pixels,
// and for the file cut at any length the same refusal. A file with any one
// byte changed is refused, whatever the pieces; which damage is named first
// may depend on where they fall, as the inflate may meet the damage before
// the walk meets the chunk's checksum.
TEST(PngWalkInPieces, GivesWhatTheWholeFileGives) {
    const Bytes good = palette_file();
    const Walked whole = walked_in_pieces(good, good.size());
    ASSERT_EQ(whole.message, "");
    for (const std::size_t piece : {1, 2, 3, 5, 8, 13}) {
        const Walked walked = walked_in_pieces(good, piece);
        ASSERT_EQ(walked.message, "") << "in pieces of " << piece;
        ASSERT_EQ(walked.picture, whole.picture) << "in pieces of " << piece;
        for (std::size_t length = 0; length < good.size(); ++length) {
            const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(length));
            const std::string expected = walked_in_pieces(cut, cut.size() + 1).message;
            ASSERT_NE(expected, "") << "cut at " << length;
            ASSERT_EQ(walked_in_pieces(cut, piece).message, expected) << "cut at " << length << ", pieces of " << piece;
        }
        for (std::size_t at = 0; at < good.size(); ++at) {
            Bytes changed = good;
            changed[at] ^= 0x10;
            ASSERT_NE(walked_in_pieces(changed, piece).message, "") << "byte " << at << " changed, pieces of " << piece;
        }
    }
}

}  // namespace
}  // namespace cobble
