// The editor's decoder against libspng: every kind of file the builder makes
// reads to the same pixels, and damaged files are refused by both, but for
// the differences decoder_agreement.h names.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoder_agreement.h"
#include "png_builder.h"

namespace cobble {
namespace {

struct Format {
    ColorType type;
    int bit_depth;
};

constexpr Format formats[] = {
    {ColorType::grey, 1},    {ColorType::grey, 2},       {ColorType::grey, 4},        {ColorType::grey, 8},
    {ColorType::grey, 16},   {ColorType::grey_alpha, 8}, {ColorType::grey_alpha, 16}, {ColorType::rgb, 8},
    {ColorType::rgb, 16},    {ColorType::rgb_alpha, 8},  {ColorType::rgb_alpha, 16},  {ColorType::palette, 1},
    {ColorType::palette, 2}, {ColorType::palette, 4},    {ColorType::palette, 8},
};

struct Size {
    std::uint32_t width, height;
};

// One pixel; narrower than an Adam7 block; ragged edges past vector widths.
constexpr Size sizes[] = {{1, 1}, {3, 2}, {9, 10}, {37, 19}};

RawPicture picture_of(Format format, Size size, bool interlaced, std::uint32_t seed) {
    RawPicture raw{size.width, size.height, format.bit_depth, format.type, interlaced, {}};
    raw.samples.resize(std::size_t(size.width) * size.height * std::size_t(channels(format.type)));
    const std::uint32_t top =
        format.type == ColorType::palette ? std::min(1u << format.bit_depth, 200u) : 1u << format.bit_depth;
    for (std::uint16_t& s : raw.samples) {
        seed = seed * 1664525u + 1013904223u;
        // Mostly smooth, with jumps, so that every filter meets both.
        s = std::uint16_t((seed >> 28) < 3 ? (seed >> 8) % top : (seed >> 8) % std::max(1u, top / 16));
    }
    raw.filters = {0, 1, 2, 3, 4, 4, 3, 1};
    return raw;
}

// The chunks a format may carry before its data: a palette with and without
// transparency, a key colour, and metadata that leaves pixels alone.
std::vector<std::vector<Chunk>> extras_for(const RawPicture& raw) {
    Chunk text{"tEXt", {'N', 'o', 't', 'e', 0, 'h', 'i'}};
    Chunk gamma{"gAMA", {0, 0, 0xb1, 0x8f}};
    std::vector<std::vector<Chunk>> extras;
    if (raw.type == ColorType::palette) {
        // As many entries as the indices reach (at most 2^depth), so that
        // the samples of picture_of all have one.
        const int entries = std::min(1 << raw.bit_depth, 200);
        Chunk plte{"PLTE", {}};
        for (int i = 0; i < entries; ++i) {
            for (int c = 0; c < 3; ++c) plte.data.push_back(std::uint8_t(i * (c + 3) + c * 50));
        }
        Chunk trns{"tRNS", {}};
        for (int i = 0; i < std::min(entries, 57); ++i) trns.data.push_back(std::uint8_t(i * 9));
        extras = {{plte}, {plte, trns}, {gamma, plte, text}};
    } else {
        extras = {{}, {gamma, text}};
        const std::uint16_t key = raw.samples.empty() ? 0 : raw.samples[0];
        Chunk trns{"tRNS", {}};
        if (raw.type == ColorType::grey) put16(trns.data, key);
        if (raw.type == ColorType::rgb) {
            for (int c = 0; c < 3; ++c) put16(trns.data, raw.samples[std::size_t(c)]);
        }
        if (!trns.data.empty()) extras.push_back({trns});
    }
    return extras;
}

void expect_agreement(const Bytes& file, const std::string& what, bool may_refuse = false) {
    std::string detail;
    const Agreement agreement = compare_decoders(file, &detail);
    if (may_refuse) {
        EXPECT_NE(agreement, Agreement::disagree) << what << ": " << detail;
    } else {
        EXPECT_EQ(agreement, Agreement::same_pixels) << what << ": " << detail;
    }
}

TEST(DecoderAgreement, EveryBuilderCase) {
    std::uint32_t seed = 1;
    for (const Format& format : formats) {
        for (const Size& size : sizes) {
            for (const bool interlaced : {false, true}) {
                const RawPicture raw = picture_of(format, size, interlaced, ++seed);
                for (const std::vector<Chunk>& extra : extras_for(raw)) {
                    for (const int data_chunks : {1, 3}) {
                        expect_agreement(png_file(png_chunks(raw, extra, data_chunks)),
                                         "type " + std::to_string(int(format.type)) + " depth " +
                                             std::to_string(format.bit_depth) + " " + std::to_string(size.width) + "x" +
                                             std::to_string(size.height) + (interlaced ? " interlaced" : "") +
                                             " with " + std::to_string(extra.size()) + " chunks");
                    }
                }
            }
        }
    }
}

// Every byte of a few small files changed, and every length cut short: both
// refuse, or both read the same pixels (a change in a sample), or the
// difference is a known one.
TEST(DecoderAgreement, EveryByteDamaged) {
    const Format damaged[] = {{ColorType::rgb_alpha, 8}, {ColorType::palette, 4}, {ColorType::rgb, 16}};
    for (const Format& format : damaged) {
        for (const bool interlaced : {false, true}) {
            const RawPicture raw = picture_of(format, {9, 10}, interlaced, 77);
            const Bytes good = png_file(png_chunks(raw, extras_for(raw).back(), 2));
            for (std::size_t at = 0; at < good.size(); ++at) {
                for (const std::uint8_t flip : {0x01, 0x80, 0xff}) {
                    Bytes file = good;
                    file[at] ^= flip;
                    expect_agreement(file,
                                     std::to_string(int(format.type)) + "/" + std::to_string(format.bit_depth) +
                                         " byte " + std::to_string(at) + " ^ " + std::to_string(flip),
                                     true);
                }
            }
            for (std::size_t size = 0; size < good.size(); ++size) {
                expect_agreement(Bytes(good.begin(), good.begin() + std::ptrdiff_t(size)),
                                 "cut at " + std::to_string(size), true);
            }
        }
    }
}

Bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A part of PngSuite, from the copy Debian's Go sources ship
// (golang-1.19-src): every colour type and depth (basn*), with background
// (ftb*) and transparency (ftp*) chunks. Every file reads to the same pixels
// once its gAMA is taken out: libspng gives the samples as stored, while the
// editor shows PngSuite's gamma of 1.0 converted to sRGB (png_colour_test).
TEST(DecoderAgreement, PngSuite) {
    const std::filesystem::path folder = std::filesystem::path(COBBLE_PNGSUITE_DIR) / "pngsuite";
    ASSERT_TRUE(std::filesystem::is_directory(folder))
        << folder << " is missing: scripts/install-deps.sh test installs it";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".png") continue;
        expect_agreement(without_chunks(file_bytes(entry.path()), {"gAMA"}), entry.path().filename().string());
        ++files;
    }
    EXPECT_EQ(files, 35);
}

// The damaged files beside that copy, each with how the two fare.
TEST(DecoderAgreement, DamagedFilesBesidePngSuite) {
    const struct {
        const char* file;
        Agreement agreement;
    } cases[] = {
        {"invalid-crc32.png", Agreement::both_refuse},
        {"invalid-noend.png", Agreement::both_refuse},
        {"invalid-zlib.png", Agreement::both_refuse},
        // Cut after its picture data: libspng reads it, the editor does not.
        {"invalid-trunc.png", Agreement::known_difference},
        // Indices past its palette of 255 entries, which both read alike.
        {"invalid-palette.png", Agreement::same_pixels},
    };
    const std::filesystem::path folder = COBBLE_PNGSUITE_DIR;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files += entry.path().filename().string().starts_with("invalid-") ? 1 : 0;
    }
    EXPECT_EQ(files, int(std::size(cases))) << "damaged files in " << folder;
    for (const auto& c : cases) {
        std::string detail;
        EXPECT_EQ(compare_decoders(file_bytes(folder / c.file), &detail), c.agreement) << c.file << ": " << detail;
    }
}

// Found by the fuzzer: an interlaced 9 x 7 grey and alpha picture whose IDAT
// stream comes twice, in two chunks, after two tRNS chunks with wrong
// checksums. The editor refuses the second copy as data after the end of
// the stream; libspng reads the file.
TEST(DecoderAgreement, DataAfterTheStreamIsAKnownDifference) {
    const Bytes file{
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x09, 0x00, 0x00, 0x00, 0x07, 0x04, 0x00, 0x00, 0x00, 0x01, 0x4d, 0x07, 0xe5, 0x2b, 0x00, 0x00, 0x00,
        0x02, 0x74, 0x52, 0x4e, 0x53, 0x00, 0x05, 0x06, 0xf9, 0x30, 0xb7, 0x00, 0x00, 0x00, 0x02, 0x74, 0x52, 0x4e,
        0x53, 0x00, 0x05, 0x06, 0xf9, 0x30, 0xb7, 0x00, 0x00, 0x00, 0x3a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63,
        0x08, 0x66, 0x10, 0x60, 0x78, 0xa5, 0xc0, 0xb0, 0x9b, 0x61, 0x2d, 0x83, 0x2d, 0x6b, 0x01, 0x43, 0x49, 0x61,
        0x00, 0x83, 0xdb, 0x41, 0x06, 0xe5, 0x2c, 0x86, 0xfb, 0x21, 0x0c, 0x47, 0x17, 0x30, 0xa8, 0x18, 0xec, 0xb6,
        0x5d, 0xc0, 0xa0, 0x6e, 0xb5, 0xd2, 0x5e, 0x81, 0x81, 0x2f, 0x52, 0x20, 0xf9, 0x00, 0x00, 0x45, 0x8f, 0x0d,
        0xd8, 0xe9, 0x99, 0xfb, 0x8c, 0x00, 0x00, 0x00, 0x3a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x08, 0x66,
        0x10, 0x60, 0x78, 0xa5, 0xc0, 0xb0, 0x9b, 0x61, 0x2d, 0x83, 0x2d, 0x6b, 0x01, 0x43, 0x49, 0x61, 0x00, 0x83,
        0xdb, 0x41, 0x06, 0xe5, 0x2c, 0x86, 0xfb, 0x21, 0x0c, 0x47, 0x17, 0x30, 0xa8, 0x18, 0xec, 0xb6, 0x5d, 0xc0,
        0xa0, 0x6e, 0xb5, 0xd2, 0x5e, 0x81, 0x81, 0x2f, 0x52, 0x20, 0xf9, 0x00, 0x00, 0x45, 0x8f, 0x0d, 0xd8, 0xe9,
        0x99, 0xfb, 0x8c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
    };
    std::string detail;
    EXPECT_EQ(compare_decoders(file, &detail), Agreement::known_difference) << detail;
    // Without the two tRNS chunks (after the signature and IHDR, 14 bytes
    // each) only the second copy of the stream stands between the two.
    Bytes undamaged = file;
    undamaged.erase(undamaged.begin() + 33, undamaged.begin() + 33 + 2 * 14);
    EXPECT_EQ(compare_decoders(undamaged, &detail), Agreement::known_difference) << detail;
    EXPECT_NE(detail.find("data after the end of the IDAT stream"), std::string::npos) << detail;
}

}  // namespace
}  // namespace cobble
