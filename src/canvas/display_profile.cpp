/*
 * Turns the ICC profile on the X root window into a colour cube from sRGB to the screen's colours.
 * screen_colour_cube() fetches the profile's bytes and passes them to display_cube(), which throws
 * on a profile it cannot use; the caller catches that and does without a cube. display_cube()
 * first tries the matrix-shaper route, which works in unclipped linear light, and takes a general
 * LittleCMS transform when that route does not apply or yields nothing.
 */
#include "canvas/display_profile.h"

#include <lcms2.h>

#include <QGuiApplication>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "colour/rgb_space.h"

// After Qt: Xlib defines macros (Bool, Status) that Qt's headers refuse.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace cobble {

namespace {

using ProfileHandle = std::unique_ptr<void, decltype(&cmsCloseProfile)>;
using TransformHandle = std::unique_ptr<void, decltype(&cmsDeleteTransform)>;

// The property's whole value, however long.
std::optional<std::vector<std::uint8_t>> root_property(Display* display, const char* name) {
    // With True the atom is looked up, not created: None means no client has ever named such a
    // property, so there is none to read.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, hence the division by 4 of the largest byte count.
    // Asking for that much fetches the value in one call instead of a loop over `after`.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 0x7fffffff / 4, False,
                                          XA_CARDINAL, &type, &format, &items, &after, &data);
    // Owned before the checks, so that the early return frees it as well.
    const std::unique_ptr<unsigned char, decltype(&XFree)> held(data, XFree);
    // The call also reports Success for a property that is not set, with type None, so the type
    // has to be checked too. Format 8 makes `items` a count of bytes.
    if (status != Success || type != XA_CARDINAL || format != 8 || !data) return std::nullopt;
    return std::vector<std::uint8_t>(data, data + items);
}

// sRGB to a matrix-shaper display profile as LittleCMS computes it, but
// unclipped: sRGB to the connection space's XYZ through LittleCMS and to the
// display's linear RGB through its colorants' matrix inverted, which the
// cube interpolates, then clips and encodes through the display's curves
// reversed. A colour beyond the display's gamut leaves 0 .. 1 smoothly in
// linear light, and the cube clips it only once interpolated. Empty when the
// profile's colorants or curves cannot be read or inverted.
std::optional<ColourCube> matrix_shaper_cube(cmsHPROFILE display) {
    const cmsTagSignature colorants[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature curves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    Matrix3 to_xyz{};
    std::array<std::unique_ptr<cmsToneCurve, decltype(&cmsFreeToneCurve)>, 3> reversed{
        {{nullptr, cmsFreeToneCurve}, {nullptr, cmsFreeToneCurve}, {nullptr, cmsFreeToneCurve}}};
    for (std::size_t c = 0; c < 3; ++c) {
        // What cmsReadTag() returns belongs to the profile and must not be freed here; the
        // reversed curves are new and are owned by `reversed`.
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(display, colorants[c]));
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(display, curves[c]));
        if (!xyz || !curve) return std::nullopt;
        // The matrix is stored by rows and each colorant is a column: green (c = 1) fills entries
        // 1, 4 and 7, so the matrix times linear RGB gives XYZ.
        to_xyz[c] = xyz->X;
        to_xyz[3 + c] = xyz->Y;
        to_xyz[6 + c] = xyz->Z;
        reversed[c].reset(cmsReverseToneCurve(curve));
        if (!reversed[c]) return std::nullopt;
    }
    Matrix3 from_xyz;
    try {
        from_xyz = inverse(to_xyz);
    } catch (const std::invalid_argument&) {
        // Empty rather than an error, so that display_cube() can still try the general transform.
        return std::nullopt;
    }
    const ProfileHandle srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
    const ProfileHandle xyz(cmsCreateXYZProfile(), cmsCloseProfile);
    // The XYZ that comes out is relative to D50, as the profile's colorants are, so the inverted
    // matrix applies to it directly.
    const TransformHandle to_pcs(
        cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, xyz.get(), TYPE_XYZ_DBL, INTENT_PERCEPTUAL, 0),
        cmsDeleteTransform);
    if (!to_pcs) return std::nullopt;
    std::array<ColourCube::Curve, 3> encode;
    for (std::size_t c = 0; c < 3; ++c) {
        // The function borrows its curve and is valid only while `reversed` lives. Capturing the
        // owning pointer itself would not compile, since std::function needs something it can
        // copy.
        encode[c] = [curve = reversed[c].get()](double v) { return double(cmsEvalToneCurveFloat(curve, float(v))); };
    }
    return ColourCube(
        [&](std::span<const double> in, std::span<double> out) {
            // Colours come in batches of three doubles each, so 24 values are 8 colours. The
            // matrix then works in place on the XYZ written to `out`.
            cmsDoTransform(to_pcs.get(), in.data(), out.data(), cmsUInt32Number(in.size() / 3));
            apply_to_triples(from_xyz, out);
        },
        encode, srgb_decode);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> x11_display_profile() {
    // qApp is null until the application object exists, and the interface is null on a platform
    // other than X11.
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return std::nullopt;
    return root_property(x11->display(), "_ICC_PROFILE");
}

ColourCube display_cube(std::span<const std::uint8_t> icc) {
    const ProfileHandle display(cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size())), cmsCloseProfile);
    if (!display) {
        throw std::runtime_error("display profile of " + std::to_string(icc.size()) +
                                 " bytes: not an ICC profile LittleCMS reads");
    }
    if (cmsGetColorSpace(display.get()) != cmsSigRgbData) {
        throw std::runtime_error("display profile of " + std::to_string(icc.size()) + " bytes: not an RGB profile");
    }
    // An RGB profile may hold only tables from the device to the connection space, as a scanner's
    // can; painting needs the other direction.
    if (!cmsIsIntentSupported(display.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT)) {
        throw std::runtime_error("display profile of " + std::to_string(icc.size()) +
                                 " bytes: cannot be used for output");
    }
    if (cmsIsMatrixShaper(display.get())) {
        if (std::optional<ColourCube> cube = matrix_shaper_cube(display.get())) return std::move(*cube);
    }
    const ProfileHandle srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
    const TransformHandle transform(
        cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, display.get(), TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0),
        cmsDeleteTransform);
    if (!transform) {
        throw std::runtime_error("display profile of " + std::to_string(icc.size()) +
                                 " bytes: no transform from sRGB to it");
    }
    // This transform gives display values already encoded, so unlike the matrix-shaper cube this
    // one is given no curves.
    return ColourCube([&](std::span<const double> in, std::span<double> out) {
        cmsDoTransform(transform.get(), in.data(), out.data(), cmsUInt32Number(in.size() / 3));
    });
}

std::optional<ColourCube> screen_colour_cube() {
    const std::optional<std::vector<std::uint8_t>> icc = x11_display_profile();
    if (!icc) return std::nullopt;
    try {
        return display_cube(*icc);
    } catch (const std::exception& e) {
        // Catching std::exception covers failures from building the cube as well as the refusals
        // display_cube() words itself.
        std::fprintf(stderr, "cobble-kit: %s; the canvas is shown in sRGB\n", e.what());
        return std::nullopt;
    }
}

}  // namespace cobble
