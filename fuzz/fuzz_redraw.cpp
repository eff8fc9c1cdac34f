// Drives the redraw kernels, resampling then turning, with fuzzed sizes,
// target sizes, angles and pixels. Sizes over the limits must be refused with
// std::invalid_argument; sizes within them must give pictures of exactly the
// promised size, and a quarter turn four times over must give back its input.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "pixels/size_limits.h"
#include "render/resample.h"
#include "render/turn.h"
#include "render/turned_size.h"

namespace {

// Reads the fuzzer's bytes in order, as zeros once they run out.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int below(int n) { return int((unsigned(byte()) << 8 | byte()) % unsigned(n)); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool within_limits(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && cobble::within_size_limits(width, height);
}

// Kept small enough that one input runs in milliseconds.
constexpr std::int64_t max_worked_pixels = 128 * 128;

// A target side: mostly small, sometimes zero or far over the limit, so that
// both the work and the refusals are explored.
int side(Input& in) {
    switch (in.byte() % 8) {
        case 0: return 0;
        case 1: return cobble::max_side + 1 + in.below(100000);
        case 2: return -in.below(1000);
        default: return 1 + in.below(160);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    cobble::PictureWriter written(1 + in.below(64), 1 + in.below(64));
    const int width = side(in);
    const int height = side(in);
    const int angle = in.below(360);
    for (std::size_t i = 0; i < written.size(); ++i) written.data()[i] = in.byte();
    const cobble::Picture source = std::move(written);

    if (!within_limits(width, height)) {
        try {
            cobble::resample(source, width, height);
        } catch (const std::invalid_argument&) {
            return 0;
        }
        __builtin_trap();
    }
    if (std::int64_t{width} * height > max_worked_pixels) return 0;

    const cobble::Picture resampled = cobble::resample(source, width, height);
    check(resampled.width == width && resampled.height == height);
    check(resampled.rgba.size() == std::size_t(width) * std::size_t(height) * 4);

    const cobble::Size turned_size = cobble::turned_size(width, height, angle);
    const cobble::Picture turned = cobble::turn(resampled, angle);
    check(turned.width == turned_size.width && turned.height == turned_size.height);
    check(turned.rgba.size() == std::size_t(turned.width) * std::size_t(turned.height) * 4);

    cobble::Picture quarter = resampled;
    for (int i = 0; i < 4; ++i) quarter = cobble::turn(quarter, 90);
    check(quarter == resampled);
    return 0;
}
