/*
 * Prints a case as its source size, then its target size.
 */
#include "resample_case.h"

#include "pixels/size_limits.h"

namespace cobble {

void PrintTo(const ResampleCase& c, std::ostream* out) {
    *out << size_text(c.source_width, c.source_height) << " to " << size_text(c.width, c.height);
}

}  // namespace cobble
