/*
 * Makes colour profiles for tests and gives LittleCMS's own conversion of samples to sRGB as the
 * answer to compare with. Profiles are read from disk or built in memory, and travel as plain ICC
 * bytes, so the code under test and LittleCMS can be fed the same input. lcms_to_srgb turns those
 * bytes and a list of samples into expected RGB, and closeness measures another result against it.
 */
#include "colour_oracle.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace cobble::test {

namespace {

// A cmsHPROFILE is a plain void pointer, hence the unique_ptr to void. The deleter is not run for
// null, so a failed open needs no special care.
struct ProfileClose {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

// Takes over the handle and closes it on return and on a throw, so callers must not use or close
// it afterwards. The first save, with no buffer, only asks for the size; the second fills the
// bytes.
Bytes saved(cmsHPROFILE profile) {
    const Profile held(profile);
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size)) throw std::runtime_error("cannot save a profile");
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// The eight numbers are x, y pairs for red, green, blue and white, in that order. The white pair
// is left for the caller to pass separately.
cmsCIExyYTRIPLE triple(const double (&xy)[8]) { return {{xy[0], xy[1], 1}, {xy[2], xy[3], 1}, {xy[4], xy[5], 1}}; }

constexpr double p3[8] = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};

cmsHPROFILE p3_handle() {
    // Type 4 takes g, a, b, c, d and means (a * x + b) ^ g from d upward and c * x below it. At x
    // = 1 this is (1 / 1.055 + 0.055 / 1.055) ^ 2.4 = 1, so white stays white.
    const cmsFloat64Number srgb_curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb_curve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const cmsCIExyY white{p3[6], p3[7], 1};
    const cmsCIExyYTRIPLE primaries = triple(p3);
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile keeps its own copy of the curve. It is freed once, though the array names it
    // three times.
    cmsFreeToneCurve(curve);
    return profile;
}

struct Cargo {
    cmsHTRANSFORM to_lab;
};

// LittleCMS calls this for each node of the table, with the node's RGB in and its Lab out, both in
// the 16-bit formats the transform was made for. Returning 0 would stop the sampling.
int sample_lab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    cmsDoTransform(static_cast<Cargo*>(cargo)->to_lab, in, out, 1);
    return 1;
}

}  // namespace

Bytes colord_profile(const std::string& name) {
    const std::string path = std::string(COBBLE_ICC_DIR) + "/" + name + ".icc";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the profile " + path + " (colord-data)");
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes display_p3_profile() { return saved(p3_handle()); }

Bytes grey_profile(double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return saved(profile);
}

// Restates an RGB profile as a lookup table to Lab. The table has 17 nodes a side, 17 * 17 * 17 =
// 4913 in all, and colours between nodes are interpolated, so results may differ slightly from the
// source profile's.
Bytes table_profile(const Bytes& bytes) {
    const Profile source(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    const Profile lab(cmsCreateLab4Profile(nullptr));
    Cargo cargo{
        cmsCreateTransform(source.get(), TYPE_RGB_16, lab.get(), TYPE_Lab_16, INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE)};
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // Set before any tag is written, because LittleCMS chooses the stored form of the table by the
    // profile's version.
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
    cmsStageSampleCLut16bit(table, sample_lab, &cargo, 0);
    // A v4 table is stored as curves, the table, curves: identity curves here.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    // Writing the tag copies the pipeline, which can then be freed. It owns the stages inserted
    // into it, so the table is not freed on its own.
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(cargo.to_lab);
    return saved(profile);
}

Bytes rgb_profile(const double (&xy)[8], const std::function<double(double)>& curve) {
    std::vector<cmsFloat32Number> table(4096);
    // Dividing by 4095, not 4096, makes the last of the 4096 entries exactly curve(1).
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = cmsFloat32Number(curve(double(i) / 4095));
    cmsToneCurve* tone = cmsBuildTabulatedToneCurveFloat(nullptr, cmsUInt32Number(table.size()), table.data());
    cmsToneCurve* curves[3] = {tone, tone, tone};
    const cmsCIExyY white{xy[6], xy[7], 1};
    const cmsCIExyYTRIPLE primaries = triple(xy);
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(tone);
    return saved(profile);
}

Bytes lab_profile() { return saved(cmsCreateLab4Profile(nullptr)); }

std::vector<std::uint8_t> lcms_to_srgb(const Bytes& bytes, bool grey, const std::vector<double>& samples) {
    const Profile profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!profile) throw std::runtime_error("LittleCMS refuses a test profile");
    const cmsUInt32Number stated = cmsGetHeaderRenderingIntent(profile.get());
    cmsHTRANSFORM transform =
        cmsCreateTransform(profile.get(), grey ? TYPE_GRAY_FLT : TYPE_RGB_FLT, srgb.get(), TYPE_RGB_FLT,
                           stated <= 3 ? stated : INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    if (!transform) throw std::runtime_error("LittleCMS makes no transform of a test profile");
    const std::size_t pixels = samples.size() / (grey ? 1 : 3);
    // LittleCMS's float RGB and grey are 0 .. 1, as the samples are.
    std::vector<float> in(samples.begin(), samples.end()), out(pixels * 3);
    cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(pixels));
    cmsDeleteTransform(transform);
    std::vector<std::uint8_t> rgb(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Colours outside sRGB can leave 0 .. 1, so the clamp must come before the narrowing: 1.2
        // would give 306, which wraps to 50 in a byte.
        rgb[i] = std::uint8_t(std::lround(std::clamp(double(out[i]), 0.0, 1.0) * 255));
    }
    return rgb;
}

// The result under test has four bytes a pixel and the expected one three, so got must hold at
// least 4 bytes for each expected pixel; its alpha is not compared. A pixel counts by its worst
// channel: differences of 1, 0 and 2 make it 2, which is not within one.
Closeness closeness(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& expected) {
    Closeness c;
    c.pixels = expected.size() / 3;
    for (std::size_t p = 0; p < c.pixels; ++p) {
        int worst = 0;
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(got[p * 4 + k]) - int(expected[p * 3 + k])));
        c.within_one += worst <= 1 ? 1 : 0;
        c.worst = std::max(c.worst, worst);
    }
    return c;
}

}  // namespace cobble::test
