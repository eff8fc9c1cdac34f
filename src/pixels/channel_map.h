#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace cobble {

// The largest brightness step in whole tenths.
inline constexpr unsigned max_brightness_tenths = 60;
// The most steps whose arithmetic in vector lanes is cheaper than the table
// (look-inl.h).
inline constexpr unsigned max_arithmetic_steps = 4;

// A function of one 8-bit channel value, as the table of its 256 results:
// what a run of brightness steps does to R, G and B. Steps compose exactly,
// since each one maps every channel value by itself alone, so any number of
// them cost one lookup of each value (look.h).
class ChannelMap {
public:
    // The map that changes nothing.
    ChannelMap();

    // This map followed by a brightness step of `tenths` / 10:
    // min(255, floor(v * tenths / 10)). `tenths` is at most
    // max_brightness_tenths.
    void then_brighten(unsigned tenths);

    bool identity() const { return identity_; }
    const std::uint8_t* table() const { return table_.data(); }
    // The tenths of the steps this map is made of, in order, when they are
    // at most max_arithmetic_steps; none for more, and for no step.
    std::span<const unsigned> arithmetic_steps() const {
        return {tenths_.data(), steps_ <= max_arithmetic_steps ? steps_ : 0};
    }

    friend bool operator==(const ChannelMap& a, const ChannelMap& b) { return a.table_ == b.table_; }

private:
    std::array<std::uint8_t, 256> table_;
    unsigned steps_ = 0;
    std::array<unsigned, max_arithmetic_steps> tenths_{};  // the first steps
    // Whether the table changes no value: a look asks at every row it reads.
    bool identity_ = true;
};

// The whole tenths of a brightness factor (the editor's steps are 0.9 and
// 1.1), or std::invalid_argument for a factor that is not a whole number of
// tenths from 0 to max_brightness_tenths / 10.
unsigned brightness_tenths(double factor);

}  // namespace cobble
