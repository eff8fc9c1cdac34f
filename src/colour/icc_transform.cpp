#include "colour/icc_transform.h"

#include <lcms2.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour/rgb_space.h"

namespace cobble {

namespace {

[[noreturn]] void refuse(const std::string& reason) { throw std::runtime_error(reason); }

// Each read has a LittleCMS context of its own, so that files read on
// several threads at once share no state in it.
struct Context {
    cmsContext handle = cmsCreateContext(nullptr, nullptr);
    Context() {
        if (!handle) refuse("LittleCMS has no memory for a context");
    }
    ~Context() { cmsDeleteContext(handle); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

struct ProfileClose {
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

struct TransformDelete {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};

// The four letters of a colour space's signature, for messages.
std::string space_name(cmsColorSpaceSignature space) {
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((std::uint32_t(space) >> shift) & 0xFF);
        if (c != ' ') name += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return name;
}

bool has_tables(cmsHPROFILE profile) {
    for (const cmsTagSignature tag :
         {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigDToB0Tag, cmsSigDToB1Tag, cmsSigDToB2Tag}) {
        if (cmsIsTag(profile, tag)) return true;
    }
    return false;
}

const cmsToneCurve* curve_tag(cmsHPROFILE profile, cmsTagSignature tag) {
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
    if (!curve) refuse("its ICC profile has an unreadable curve");
    return curve;
}

ShaperMatrix::Curve evaluate(const cmsToneCurve* curve) {
    return [curve](double v) { return double(cmsEvalToneCurveFloat(curve, float(v))); };
}

Matrix3 colorants(cmsHPROFILE profile) {
    Matrix3 m{};
    const cmsTagSignature tags[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (!xyz) refuse("its ICC profile has an unreadable colorant");
        m[c] = xyz->X;
        m[3 + c] = xyz->Y;
        m[6 + c] = xyz->Z;
    }
    return m;
}

ShaperMatrix shaper_of(cmsHPROFILE profile, bool grey_profile, int sample_bits) {
    if (grey_profile) {
        // Y of D50 white for grey (R = G = B) input: each row sums to 1.
        constexpr double third = 1.0 / 3;
        const ShaperMatrix::Curve grey = evaluate(curve_tag(profile, cmsSigGrayTRCTag));
        return ShaperMatrix({grey, grey, grey}, {third, third, third, third, third, third, third, third, third},
                            sample_bits);
    }
    try {
        return ShaperMatrix(
            {evaluate(curve_tag(profile, cmsSigRedTRCTag)), evaluate(curve_tag(profile, cmsSigGreenTRCTag)),
             evaluate(curve_tag(profile, cmsSigBlueTRCTag))},
            to_linear_srgb(colorants(profile)), sample_bits);
    } catch (const std::invalid_argument&) {
        refuse("its ICC profile's colorants span no colour space");
    }
}

// The profile's pixels through LittleCMS in double to the connection
// space's XYZ (an XYZ profile's, which does not clip), then to linear sRGB
// by the matrix: a colour beyond sRGB's gamut leaves 0 .. 1 smoothly, and
// the cube clips it and encodes it with sRGB's curve only once
// interpolated. Absolute colorimetry keeps sRGB's own white, so it goes to
// the sRGB profile, in double as well, and back to linear light through
// sRGB's curve reversed.
ColourCube cube_of(const Context& context, cmsHPROFILE profile, bool grey_profile, cmsUInt32Number intent) {
    const bool to_xyz = intent != INTENT_ABSOLUTE_COLORIMETRIC;
    const Profile target(to_xyz ? cmsCreateXYZProfileTHR(context.handle) : cmsCreate_sRGBProfileTHR(context.handle));
    if (!target) refuse("LittleCMS cannot make the connection space's profile");
    const std::unique_ptr<void, TransformDelete> transform(
        cmsCreateTransformTHR(context.handle, profile, grey_profile ? TYPE_GRAY_DBL : TYPE_RGB_DBL, target.get(),
                              to_xyz ? TYPE_XYZ_DBL : TYPE_RGB_DBL, intent, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    if (!transform) refuse("LittleCMS cannot make a transform of its ICC profile");
    const Matrix3 xyz_to_srgb = inverse(rgb_to_xyz_d50(srgb_primaries));
    return ColourCube(
        [&](std::span<const double> in, std::span<double> out) {
            const std::size_t points = in.size() / 3;
            if (grey_profile) {
                // Grey pictures come spread to R = G = B: the green sample is the grey.
                std::vector<double> grey(points);
                for (std::size_t i = 0; i < points; ++i) grey[i] = in[3 * i + 1];
                cmsDoTransform(transform.get(), grey.data(), out.data(), cmsUInt32Number(points));
            } else {
                cmsDoTransform(transform.get(), in.data(), out.data(), cmsUInt32Number(points));
            }
            if (!to_xyz) {
                for (double& v : out) v = odd_extension(srgb_decode, v);
                return;
            }
            apply_to_triples(xyz_to_srgb, out);
        },
        {srgb_encode, srgb_encode, srgb_encode});
}

}  // namespace

ColourTransform icc_transform(std::span<const std::uint8_t> profile, const IccPixels& pixels) {
    const Context context;
    const Profile opened(cmsOpenProfileFromMemTHR(context.handle, profile.data(), cmsUInt32Number(profile.size())));
    if (!opened) refuse("its ICC profile is damaged (LittleCMS refuses it)");
    const cmsColorSpaceSignature space = cmsGetColorSpace(opened.get());
    const bool grey_profile = space == cmsSigGrayData;
    if (space != cmsSigRgbData && !grey_profile) {
        refuse("its ICC profile is for " + space_name(space) + " pixels, not RGB or grey");
    }
    if (grey_profile && !pixels.grey) refuse("its ICC profile is for grey pixels, not RGB");
    const cmsUInt32Number stated = cmsGetHeaderRenderingIntent(opened.get());
    const cmsUInt32Number intent = stated <= INTENT_ABSOLUTE_COLORIMETRIC ? stated : INTENT_PERCEPTUAL;
    const bool shaper = grey_profile ? cmsIsTag(opened.get(), cmsSigGrayTRCTag) : cmsIsMatrixShaper(opened.get());
    if (shaper && !has_tables(opened.get()) && intent != INTENT_ABSOLUTE_COLORIMETRIC) {
        return ColourTransform(shaper_of(opened.get(), grey_profile, pixels.sample_bits <= 8 ? 8 : 16));
    }
    return ColourTransform(cube_of(context, opened.get(), grey_profile, intent));
}

}  // namespace cobble
