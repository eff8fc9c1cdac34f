#include "canvas/display_profile.h"

#include <lcms2.h>

#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

// After Qt: Xlib defines macros (Bool, Status) that Qt's headers refuse.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace cobble {

namespace {

using ProfileHandle = std::unique_ptr<void, decltype(&cmsCloseProfile)>;
using TransformHandle = std::unique_ptr<void, decltype(&cmsDeleteTransform)>;

// The property's whole value, however long.
std::optional<std::vector<std::uint8_t>> root_property(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, 0x7fffffff / 4, False,
                                          XA_CARDINAL, &type, &format, &items, &after, &data);
    const std::unique_ptr<unsigned char, decltype(&XFree)> held(data, XFree);
    if (status != Success || type != XA_CARDINAL || format != 8 || !data) return std::nullopt;
    return std::vector<std::uint8_t>(data, data + items);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> x11_display_profile() {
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
    if (!cmsIsIntentSupported(display.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT)) {
        throw std::runtime_error("display profile of " + std::to_string(icc.size()) +
                                 " bytes: cannot be used for output");
    }
    const ProfileHandle srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
    const TransformHandle transform(
        cmsCreateTransform(srgb.get(), TYPE_RGB_16, display.get(), TYPE_RGB_16, INTENT_PERCEPTUAL, 0),
        cmsDeleteTransform);
    if (!transform) {
        throw std::runtime_error("display profile of " + std::to_string(icc.size()) +
                                 " bytes: no transform from sRGB to it");
    }
    return ColourCube([&](std::span<const std::uint16_t> in, std::span<std::uint16_t> out) {
        cmsDoTransform(transform.get(), in.data(), out.data(), cmsUInt32Number(in.size() / 3));
    });
}

std::optional<ColourCube> screen_colour_cube() {
    const std::optional<std::vector<std::uint8_t>> icc = x11_display_profile();
    if (!icc) return std::nullopt;
    try {
        return display_cube(*icc);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cobble-kit: %s; the canvas is shown in sRGB\n", e.what());
        return std::nullopt;
    }
}

}  // namespace cobble
