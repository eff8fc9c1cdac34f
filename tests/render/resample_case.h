#pragma once

#include <ostream>

namespace cobble {

// A case of the resampler's tests: a picture's size and the size it is
// resampled to. A table that expects something of each case adds it in a
// type of its own made from this one.
struct ResampleCase {
    int source_width, source_height, width, height;
};

// GoogleTest names a failing case by its sizes: "40 x 30 to 20 x 15".
void PrintTo(const ResampleCase& c, std::ostream* out);

}  // namespace cobble
