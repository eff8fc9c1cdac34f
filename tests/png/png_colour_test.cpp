// Pictures whose chunks say what their samples mean, read into sRGB: which
// chunk decides, the conversions against LittleCMS, 16-bit samples, and the
// colour data that cannot be used, each shown as stored with one line.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour_oracle.h"
#include "png/png_colour.h"
#include "png/png_file.h"
#include "png_builder.h"

namespace cobble {
namespace {

Bytes zlib_stream(const Bytes& data) {
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), uLong(data.size()), 9) != Z_OK) throw std::runtime_error("zlib");
    out.resize(size);
    return out;
}

// With the four-letter name, the stream's bytes start at 6 and the compression method sits at 5,
// which BadColourDataShowsThePictureAsStored overwrites.
Chunk iccp_of_stream(const Bytes& stream) {
    // A name, its 0, compression method 0, the stream.
    Bytes data(6 + stream.size(), 0);
    std::copy_n("test", 4, data.begin());
    std::copy(stream.begin(), stream.end(), data.begin() + 6);
    return {"iCCP", data};
}

Chunk iccp(const Bytes& profile) { return iccp_of_stream(zlib_stream(profile)); }

Chunk cicp(int primaries, int transfer, int matrix, int full_range) {
    return {"cICP", {std::uint8_t(primaries), std::uint8_t(transfer), std::uint8_t(matrix), std::uint8_t(full_range)}};
}

// The value is the encoding exponent times 100000, so 45455 stands for 1/2.2 and 100000 for linear
// samples.
Chunk gama(std::uint32_t value) {
    Bytes data;
    put32(data, value);
    return {"gAMA", data};
}

// White, red, green, blue, as x and y.
Chunk chrm(const double (&xy)[8]) {
    Bytes data;
    // Rounded, since a product such as 0.3127 * 100000 may land just below the whole number and a
    // plain cast would lose one unit.
    for (int i = 0; i < 8; ++i) put32(data, std::uint32_t(std::lround(xy[i] * 100000)));
    return {"cHRM", data};
}

constexpr double srgb_chrm[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
// Differs from srgb_chrm in red and green; white and blue are the same.
constexpr double p3_chrm[8] = {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
// The oracle's order: red, green, blue, white.
constexpr double srgb_xy[8] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290};
constexpr double p3_xy[8] = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};

// A 128 x 64 picture of random samples, every channel's extremes included.
RawPicture random_picture(ColorType type, int bit_depth, bool interlaced = false) {
    RawPicture raw{128, 64, bit_depth, type, interlaced, {}, {0, 1, 2, 3, 4}};
    // The seed depends on type and depth alone, so each run, interlaced or not, gets the same
    // samples for a kind of picture.
    std::mt19937 random(std::uint32_t(type) * 31 + std::uint32_t(bit_depth));
    // Palette indices go up to 255, which needs a bit depth of 8 and the 256 entries of
    // random_palette.
    const std::uint32_t top = type == ColorType::palette ? 255 : (1u << bit_depth) - 1;
    for (std::size_t i = 0; i < std::size_t(raw.width) * raw.height * std::size_t(channels(type)); ++i) {
        // The first eight samples alternate 0 and `top`; the rest are drawn from 0 to `top`
        // inclusive. At 16 bits `top` + 1 is 65536, which still fits the 32-bit type.
        raw.samples.push_back(std::uint16_t(i < 8 ? (i % 2) * top : random() % (top + 1)));
    }
    return raw;
}

Chunk random_palette() {
    Chunk plte{"PLTE", {}};
    std::mt19937 random(3);
    for (int i = 0; i < 256 * 3; ++i) plte.data.push_back(std::uint8_t(random()));
    return plte;
}

struct Read {
    Picture picture;
    std::string errors;  // what the read wrote on standard error
};

// Reads the file while GoogleTest holds back standard error, so that a test can check the messages
// as well as the pixels.
Read read_capturing(const Bytes& file) {
    testing::internal::CaptureStderr();
    try {
        Picture picture = read_png_bytes(file, "fixture.png");
        return {std::move(picture), testing::internal::GetCapturedStderr()};
    } catch (...) {
        // The capture has to end on this path too: GoogleTest allows one at a time, and the next
        // call here would abort the test program.
        testing::internal::GetCapturedStderr();
        throw;
    }
}

Bytes file_with(const RawPicture& raw, const std::vector<Chunk>& chunks) { return png_file(png_chunks(raw, chunks)); }

std::vector<std::uint8_t> rgba(const Picture& p) { return {p.rgba.begin(), p.rgba.end()}; }

// The colours of the stored pixels (the picture read without colour chunks)
// as the oracle takes them.
std::vector<double> colours(const Picture& stored) {
    std::vector<double> out;
    for (std::size_t i = 0; i < stored.rgba.size(); i += 4) {
        // Alpha is left out, as the oracle converts colours alone; expect_alpha_kept compares it
        // separately.
        for (int c = 0; c < 3; ++c) out.push_back(stored.rgba[i + c] / 255.0);
    }
    return out;
}

void expect_alpha_kept(const Picture& got, const Picture& stored, const std::string& what) {
    for (std::size_t i = 3; i < stored.rgba.size(); i += 4) {
        // ASSERT leaves this helper at the first wrong pixel, which keeps the log short, but the
        // calling test carries on.
        ASSERT_EQ(got.rgba[i], stored.rgba[i]) << what << ": alpha of pixel " << i / 4;
    }
}

// Compares a converted read with LittleCMS's result for the same stored colours. `grey` must match
// the profile in `oracle`: a grey one takes one value per pixel, an RGB one three.
void expect_converted(const Read& got, const Picture& stored, const test::Bytes& oracle, bool grey,
                      const std::string& what) {
    std::vector<double> in = colours(stored);
    if (grey) {
        std::vector<double> greys;
        // A grey picture is read with red, green and blue alike, so the first of each three stands
        // for the pixel.
        for (std::size_t i = 0; i < in.size(); i += 3) greys.push_back(in[i]);
        in = greys;
    }
    const test::Closeness c = test::closeness(rgba(got.picture), test::lcms_to_srgb(oracle, grey, in));
    // Of the 8192 pixels of a random_picture, at most 8 may be more than 1 away.
    EXPECT_GE(c.share_within_one(), 0.999) << what << ": worst " << c.worst;
    // Catches a read that ignored the chunk, even where the conversion is slight.
    EXPECT_NE(rgba(got.picture), rgba(stored)) << what << " was not converted";
    expect_alpha_kept(got.picture, stored, what);
    EXPECT_EQ(got.errors, "") << what;
}

double power(double v, double exponent) { return std::pow(v, exponent); }

// Which chunk decides, and what each one means, on an 8-bit RGBA picture.
TEST(PngColour, TheDecidingChunkAndWhatItMeans) {
    const RawPicture raw = random_picture(ColorType::rgb_alpha, 8);
    // The baseline for every case: the same samples with no colour chunk. The first row of the
    // table checks that such a file also reads without a message.
    const Picture stored = read_png_bytes(file_with(raw, {}), "stored.png");
    const test::Bytes adobe = test::colord_profile("AdobeRGB1998");
    const test::Bytes p3 = test::display_p3_profile();
    const test::Bytes linear_srgb = test::rgb_profile(srgb_xy, [](double v) { return v; });
    // gAMA holds the encoding exponent, while the profile's curve goes from sample to light, hence
    // the reciprocal: 1 / 0.45455 is about 2.2.
    const test::Bytes gamma_p3 = test::rgb_profile(p3_xy, [](double v) { return power(v, 1 / 0.45455); });
    const test::Bytes gamma_18 = test::rgb_profile(srgb_xy, [](double v) { return power(v, 1 / 0.55); });
    double off_srgb[8];
    std::copy(std::begin(srgb_chrm), std::end(srgb_chrm), off_srgb);
    // Red's x is at index 2 in the chunk's order and at index 0 in the oracle's, as white comes
    // first in one and last in the other. Both move from 0.64 to 0.66, so that file and oracle
    // describe the same colours.
    off_srgb[2] += 0.02;
    double off_xy[8];
    std::copy(std::begin(srgb_xy), std::end(srgb_xy), off_xy);
    off_xy[0] += 0.02;
    const test::Bytes gamma_off = test::rgb_profile(off_xy, [](double v) { return power(v, 1 / 0.45455); });
    // The gAMA rows of 45000 and 45910 lie about 1 % either side of 45455 and still count as sRGB,
    // while 55000 is converted. Where two or more chunks compete, the one that decides is written
    // last, so a reader that took the first it met would fail.
    const struct {
        const char* name;
        std::vector<Chunk> chunks;
        std::optional<test::Bytes> oracle;  // none: shown as stored
    } cases[] = {
        {"no colour chunk", {}, std::nullopt},
        {"sRGB", {{"sRGB", {0}}}, std::nullopt},
        {"cICP sRGB", {cicp(1, 13, 0, 1)}, std::nullopt},
        {"gAMA 1/2.2", {gama(45455)}, std::nullopt},
        {"gAMA at 1 % below", {gama(45000)}, std::nullopt},
        {"gAMA at 1 % above, sRGB's cHRM", {gama(45910), chrm(srgb_chrm)}, std::nullopt},
        {"gAMA 1.0", {gama(100000)}, linear_srgb},
        {"gAMA 1/1.8", {gama(55000)}, gamma_18},
        {"gAMA 1/2.2 with P3's cHRM", {gama(45455), chrm(p3_chrm)}, gamma_p3},
        {"gAMA 1/2.2, red 0.02 off sRGB's", {gama(45455), chrm(off_srgb)}, gamma_off},
        {"iCCP Adobe RGB", {iccp(adobe)}, adobe},
        {"iCCP Display P3", {iccp(p3)}, p3},
        {"cICP Display P3", {cicp(12, 13, 0, 1)}, p3},
        {"cICP before iCCP and sRGB", {{"sRGB", {0}}, iccp(adobe), cicp(12, 13, 0, 1)}, p3},
        {"iCCP before sRGB", {{"sRGB", {0}}, iccp(adobe)}, adobe},
        {"iCCP before gAMA", {gama(100000), iccp(adobe)}, adobe},
        {"sRGB before gAMA", {gama(100000), {"sRGB", {0}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const Read got = read_capturing(file_with(raw, c.chunks));
        if (!c.oracle) {
            // Compared exactly rather than by closeness: a needless conversion that moved a single
            // value by 1 would fail here.
            EXPECT_EQ(rgba(got.picture), rgba(stored)) << c.name;
            EXPECT_EQ(got.errors, "") << c.name;
            continue;
        }
        expect_converted(got, stored, *c.oracle, false, c.name);
    }
}

// Grey, palette, 16-bit and interlaced pictures convert as well; 16-bit
// samples from all their bits, before they are rounded to 8.
TEST(PngColour, EveryKindOfPicture) {
    const test::Bytes adobe = test::colord_profile("AdobeRGB1998");
    const test::Bytes grey = test::grey_profile(1.8);
    // `grey_oracle` goes with a grey profile, not with a grey picture: grey and alpha under an RGB
    // profile is compared as three channels.
    const struct {
        const char* name;
        ColorType type;
        int bit_depth;
        bool interlaced;
        test::Bytes profile;
        bool grey_oracle;
    } cases[] = {
        {"grey with a grey profile", ColorType::grey, 8, false, grey, true},
        {"grey and alpha with an RGB profile", ColorType::grey_alpha, 8, false, adobe, false},
        {"4-bit grey", ColorType::grey, 4, false, grey, true},
        {"palette", ColorType::palette, 8, false, adobe, false},
        {"RGB", ColorType::rgb, 8, false, adobe, false},
        {"interlaced RGBA", ColorType::rgb_alpha, 8, true, adobe, false},
    };
    for (const auto& c : cases) {
        const RawPicture raw = random_picture(c.type, c.bit_depth, c.interlaced);
        const std::vector<Chunk> plte =
            c.type == ColorType::palette ? std::vector<Chunk>{random_palette()} : std::vector<Chunk>{};
        // The palette belongs in the baseline too, since a palette picture cannot be read without
        // one.
        const Picture stored = read_png_bytes(file_with(raw, plte), "stored.png");
        std::vector<Chunk> chunks = plte;
        // PNG requires iCCP to come before PLTE, so the profile goes in front.
        chunks.insert(chunks.begin(), iccp(c.profile));
        expect_converted(read_capturing(file_with(raw, chunks)), stored, c.profile, c.grey_oracle, c.name);
    }
}

// The stored 16-bit samples, 0 .. 1, as the oracle takes them.
std::vector<double> samples16(const RawPicture& raw) {
    std::vector<double> out;
    const int n = channels(raw.type);
    for (std::size_t i = 0; i < raw.samples.size(); i += std::size_t(n)) {
        // Grey samples are repeated for all three colours, and alpha is passed over. `raw.samples`
        // stays in row order for interlaced pictures as well, so it lines up with the pixels read.
        for (int c = 0; c < 3; ++c) out.push_back(raw.samples[i + (n >= 3 ? std::size_t(c) : 0)] / 65535.0);
    }
    return out;
}

TEST(PngColour, SixteenBitSamplesConvertBeforeRounding) {
    const test::Bytes adobe = test::colord_profile("AdobeRGB1998");
    const test::Bytes p3 = test::display_p3_profile();
    const struct {
        const char* name;
        ColorType type;
        bool interlaced;
        Chunk chunk;
        test::Bytes oracle;
    } cases[] = {
        {"RGB, Adobe RGB", ColorType::rgb, false, iccp(adobe), adobe},
        {"RGBA, cICP P3", ColorType::rgb_alpha, false, cicp(12, 13, 0, 1), p3},
        {"grey and alpha, Adobe RGB", ColorType::grey_alpha, false, iccp(adobe), adobe},
        {"interlaced RGBA, Adobe RGB", ColorType::rgb_alpha, true, iccp(adobe), adobe},
    };
    for (const auto& c : cases) {
        const RawPicture raw = random_picture(c.type, 16, c.interlaced);
        const Picture stored = read_png_bytes(file_with(raw, {}), "stored.png");
        const Read got = read_capturing(file_with(raw, {c.chunk}));
        // The oracle gets the raw 16-bit samples, not `stored`, whose pixels are already down to 8
        // bits. A reader that rounded before converting would be measured against finer input than
        // it used.
        const test::Closeness close =
            test::closeness(rgba(got.picture), test::lcms_to_srgb(c.oracle, false, samples16(raw)));
        EXPECT_GE(close.share_within_one(), 0.999) << c.name << ": worst " << close.worst;
        expect_alpha_kept(got.picture, stored, c.name);
    }
    // A key colour still makes its pixels transparent.
    RawPicture keyed = random_picture(ColorType::rgb, 16);
    // At three samples a pixel, offset 30 is pixel 10 of the first row. Copying it over pixel 0
    // gives two pixels of one colour, which then becomes the key.
    std::copy_n(keyed.samples.begin() + 30, 3, keyed.samples.begin());
    Bytes key;
    // The key holds stored 16-bit values, so it has to be matched before the profile changes the
    // colours.
    for (int c = 0; c < 3; ++c) put16(key, keyed.samples[std::size_t(c)]);
    const Read got = read_capturing(file_with(keyed, {iccp(adobe), {"tRNS", key}}));
    EXPECT_EQ(got.picture.pixel(0, 0)[3], 0);
    EXPECT_EQ(got.picture.pixel(10, 0)[3], 0);
    // Pixel 1 differs from the key, which shows that transparency does not spread to the rest.
    EXPECT_EQ(got.picture.pixel(1, 0)[3], 255);
}

// A profile of tables for a gamut wider than sRGB's, in 8-bit and 16-bit
// files: its cube follows the colours beyond sRGB's gamut and clips them only
// once interpolated, and alpha stays as read.
TEST(PngColour, WideTableProfilesConvertInEveryDepth) {
    // The same colours as the Display P3 profile, but given as tables, so that the conversion goes
    // through the interpolated cube.
    const test::Bytes p3_table = test::table_profile(test::display_p3_profile());
    const struct {
        const char* name;
        int bit_depth;
        double share;  // of pixels within 1 of LittleCMS's result
        int worst;
    } cases[] = {
        {"8-bit RGBA", 8, 0.98, 14},
        {"16-bit RGBA", 16, 0.979, 14},
    };
    for (const auto& c : cases) {
        const RawPicture raw = random_picture(ColorType::rgb_alpha, c.bit_depth);
        const Picture stored = read_png_bytes(file_with(raw, {}), "stored.png");
        const Read got = read_capturing(file_with(raw, {iccp(p3_table)}));
        // Each depth is compared from the finest input there is: raw samples at 16 bits, the
        // stored bytes at 8.
        const std::vector<double> in = c.bit_depth == 16 ? samples16(raw) : colours(stored);
        const test::Closeness close = test::closeness(rgba(got.picture), test::lcms_to_srgb(p3_table, false, in));
        // The limits are looser than in expect_converted because the cube interpolates. At 0.98,
        // up to 163 of the 8192 pixels may be more than 1 away, and the limit on the worst keeps
        // those few from being far off.
        EXPECT_GE(close.share_within_one(), c.share) << c.name << ": worst " << close.worst;
        EXPECT_LE(close.worst, c.worst) << c.name << ": " << close.share_within_one();
        expect_alpha_kept(got.picture, stored, c.name);
        EXPECT_EQ(got.errors, "") << c.name;
    }
}

// PngSuite's files state a gamma of 1.0: linear light, shown through sRGB's
// curve.
TEST(PngColour, PngSuiteGammaOfOneIsLinearLight) {
    const std::string path = std::string(COBBLE_PNGSUITE_DIR) + "/pngsuite/basn2c08.png";
    const Picture got = read_png(path);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without its gAMA the file reads as stored, which gives the oracle its input.
    const Picture stored = read_png_bytes(without_chunks(file, {"gAMA"}), "stored.png");
    const test::Bytes linear = test::rgb_profile(srgb_xy, [](double v) { return v; });
    const test::Closeness c = test::closeness(rgba(got), test::lcms_to_srgb(linear, false, colours(stored)));
    // Every pixel has to be within 1 here, with no share left over as in the random pictures.
    EXPECT_EQ(c.within_one, c.pixels) << "worst " << c.worst;
}

// Colour data that cannot be used leaves the picture as stored, with one line
// that names the file and what was wrong.
TEST(PngColour, BadColourDataShowsThePictureAsStored) {
    const RawPicture raw = random_picture(ColorType::rgb_alpha, 8);
    const Picture stored = read_png_bytes(file_with(raw, {}), "stored.png");
    Bytes cut = zlib_stream(test::display_p3_profile());
    // The first half still begins as a proper zlib stream but stops before its end.
    cut.resize(cut.size() / 2);
    Bytes too_large_profile = test::display_p3_profile();
    // One byte over the limit once inflated. The zeros compress to almost nothing, so it is the
    // inflated size that is tested, not the size of the chunk.
    too_large_profile.resize(max_profile_bytes + 1, 0);
    Chunk bad_method = iccp(test::display_p3_profile());
    // Byte 5 is the compression method in the layout of iccp_of_stream.
    bad_method.data[5] = 1;
    // `reason` is a part of the expected message. The cHRM rows also carry a gAMA of 1.0, which
    // would convert the picture by itself, so pixels left as stored show that a bad cHRM stops the
    // whole conversion.
    const struct {
        const char* name;
        std::vector<Chunk> chunks;
        const char* reason;
    } cases[] = {
        {"iCCP that does not inflate", {iccp_of_stream(cut)}, "does not inflate"},
        {"iCCP of no zlib stream", {iccp_of_stream({1, 2, 3, 4})}, "does not inflate"},
        {"iCCP of an unknown compression", {bad_method}, "unknown compression method"},
        {"iCCP with no name", {{"iCCP", {0, 0, 1, 2}}}, "profile name"},
        {"iCCP LittleCMS refuses", {iccp(Bytes(2000, 0x41))}, "LittleCMS refuses it"},
        {"iCCP over 16 MiB inflated", {iccp(too_large_profile)}, "over 16 MiB inflated"},
        {"Lab profile", {iccp(test::lab_profile())}, "for Lab pixels"},
        {"grey profile on RGB", {iccp(test::grey_profile(2.2))}, "for grey pixels, not RGB"},
        {"cICP full-range flag 2", {cicp(1, 13, 0, 2)}, "reserved"},
        {"cICP primaries 7", {cicp(7, 13, 0, 1)}, "primaries 7, transfer 13, matrix 0, full range 1"},
        {"cICP transfer 2", {cicp(1, 2, 0, 1)}, "transfer 2"},
        {"cICP matrix 1", {cicp(1, 13, 1, 1)}, "matrix 1"},
        {"cICP of 3 bytes", {{"cICP", {1, 13, 0}}}, "damaged cICP"},
        {"gAMA of 0", {gama(0)}, "damaged gAMA"},
        {"cHRM of 28 bytes", {gama(100000), {"cHRM", Bytes(28, 1)}}, "damaged cHRM"},
        {"cHRM with y = 0", {gama(100000), chrm({0.3, 0, 0.6, 0.3, 0.3, 0.6, 0.1, 0.1})}, "chromaticities"},
        {"sRGB of 2 bytes", {{"sRGB", {0, 0}}}, "damaged sRGB"},
    };
    for (const auto& c : cases) {
        const Read got = read_capturing(file_with(raw, c.chunks));
        EXPECT_EQ(rgba(got.picture), rgba(stored)) << c.name;
        // One line break means one message: neither silence nor a second complaint about the same
        // file passes.
        EXPECT_EQ(std::count(got.errors.begin(), got.errors.end(), '\n'), 1) << c.name << ": " << got.errors;
        // rfind from position 0 can match at the very start alone, so this tests for a prefix.
        EXPECT_EQ(got.errors.rfind("cobble-kit: fixture.png: ", 0), 0u) << c.name << ": " << got.errors;
        EXPECT_NE(got.errors.find(c.reason), std::string::npos) << c.name << ": " << got.errors;
        EXPECT_NE(got.errors.find("shown as stored"), std::string::npos) << c.name << ": " << got.errors;
    }
}

// A damaged checksum stays a refusal, in a colour chunk as in any other.
TEST(PngColour, ADamagedColourChunkChecksumRefusesTheFile) {
    // One chunk of each kind that would otherwise convert the picture. Unlike the unusable
    // contents above, which still give a picture, a bad checksum has to throw.
    for (const Chunk& chunk : {iccp(test::display_p3_profile()), cicp(12, 13, 0, 1), gama(100000)}) {
        Bytes file = file_with(random_picture(ColorType::rgb, 8), {chunk});
        // Skips the length and the type, 4 bytes each, to the first data byte. The checksum
        // written by png_file then no longer fits.
        file[last_chunk_at(file, chunk.type) + 8] ^= 1;
        try {
            read_capturing(file);
            // Reached when nothing was thrown. An exception of a type other than
            // std::runtime_error leaves the test body and fails it as well.
            ADD_FAILURE() << chunk.type << " with a damaged checksum was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("checksum mismatch"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace cobble
