#pragma once

#include <cmath>
#include <numbers>

namespace cobble {

// The cosine and sine of a turn by `angle` degrees, taken in one place so
// that the turned box and the turn itself work with the very same values.
struct Rotation {
    double cos;
    double sin;
};

inline Rotation rotation(int angle) {
    const double radians = angle * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

}  // namespace cobble
