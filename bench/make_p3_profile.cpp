// Writes a Display P3 ICC profile (P3's primaries, D65 white, sRGB's curve;
// a v4 matrix-shaper made by LittleCMS) for the benchmarks' tagged photos.
//
//   make_p3_profile OUT.icc

#include <lcms2.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_p3_profile OUT.icc\n");
        return 2;
    }
    const cmsFloat64Number srgb_curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb_curve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const cmsCIExyY white{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    const bool saved = profile && cmsSaveProfileToFile(profile, argv[1]);
    if (profile) cmsCloseProfile(profile);
    if (!saved) {
        std::fprintf(stderr, "make_p3_profile: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
