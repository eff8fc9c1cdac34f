#pragma once

#include "pixels/look.h"
#include "pixels/picture.h"

namespace cobble {

// A picture as a look shows it: the pixels as they were read, shared with
// every picture that holds them, and the look as data, which whoever reads
// the pixels applies to each one as it reads it (look_rows.h). A look
// therefore costs no memory of the picture's size, and copies of a looked
// picture share its pixels.
struct LookedPicture {
    Picture pixels;
    Look look;

    friend bool operator==(const LookedPicture&, const LookedPicture&) = default;
};

}  // namespace cobble
