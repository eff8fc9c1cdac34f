#include "pixels/channel_map.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

namespace cobble {

ChannelMap::ChannelMap() { std::iota(table_.begin(), table_.end(), std::uint8_t{0}); }

void ChannelMap::then_brighten(unsigned tenths) {
    if (steps_ < max_arithmetic_steps) tenths_[steps_] = tenths;
    ++steps_;
    for (std::uint8_t& v : table_) v = std::uint8_t(std::min(255u, v * tenths / 10));
    identity_ = table_ == ChannelMap().table_;
}

unsigned brightness_tenths(double factor) {
    // Whole tenths, taken from the factor exactly: 0.9 * 10 is 9 within
    // rounding, and the arithmetic on them is exact integer arithmetic.
    const double tenths = std::round(factor * 10);
    if (!(std::abs(factor * 10 - tenths) < 1e-9 && tenths >= 0 && tenths <= max_brightness_tenths))
        throw std::invalid_argument("brightness: a factor of " + std::to_string(factor) +
                                    " is not a whole number of tenths from 0 to " +
                                    std::to_string(max_brightness_tenths / 10));
    return unsigned(tenths);
}

}  // namespace cobble
