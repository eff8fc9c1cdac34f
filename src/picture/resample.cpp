#include "picture/resample.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "picture/filter_weights.h"
#include "picture/size_limits.h"

namespace cobble {

namespace {

std::string size_text(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

void check_sizes(const Picture& source, int width, int height) {
    if (source.width < 1 || source.height < 1) {
        throw std::invalid_argument("resample: the source picture is empty (" +
                                    size_text(source.width, source.height) + ")");
    }
    if (width < 1 || height < 1 || width > max_side || height > max_side ||
        std::int64_t{width} * height > max_pixels) {
        throw std::invalid_argument("resample: cannot resample " + size_text(source.width, source.height) +
                                    " to " + size_text(width, height) + ": the target must be 1x1 to " +
                                    std::to_string(max_side) + " a side and at most " +
                                    std::to_string(max_pixels) + " pixels");
    }
}

// Premultiplied float pixels: R*A, G*A, B*A, A with A in 0..255.
struct FloatPicture {
    int width = 0;
    int height = 0;
    std::vector<float> values;
    float* pixel(int x, int y) { return values.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
};

FloatPicture premultiplied(const Picture& source) {
    FloatPicture out{source.width, source.height, std::vector<float>(source.rgba.size())};
    for (std::size_t i = 0; i < source.rgba.size(); i += 4) {
        const float a = source.rgba[i + 3];
        out.values[i] = source.rgba[i] * a;
        out.values[i + 1] = source.rgba[i + 1] * a;
        out.values[i + 2] = source.rgba[i + 2] * a;
        out.values[i + 3] = a;
    }
    return out;
}

FloatPicture filter_rows(FloatPicture& in, int width) {
    const FilterWeights table = lanczos_weights(in.width, width);
    FloatPicture out{width, in.height, std::vector<float>(std::size_t(width) * std::size_t(in.height) * 4)};
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float* w = table.weights.data() + std::size_t(x) * std::size_t(table.taps);
            const float* src = in.pixel(table.first[std::size_t(x)], y);
            float sum[4] = {};
            for (int k = 0; k < table.taps; ++k) {
                for (int c = 0; c < 4; ++c) {
                    sum[c] += w[k] * src[k * 4 + c];
                }
            }
            std::copy(sum, sum + 4, out.pixel(x, y));
        }
    }
    return out;
}

FloatPicture filter_columns(FloatPicture& in, int height) {
    const FilterWeights table = lanczos_weights(in.height, height);
    FloatPicture out{in.width, height, std::vector<float>(std::size_t(in.width) * std::size_t(height) * 4)};
    const std::size_t row_values = std::size_t(in.width) * 4;
    for (int y = 0; y < height; ++y) {
        const float* w = table.weights.data() + std::size_t(y) * std::size_t(table.taps);
        float* dst = out.pixel(0, y);
        for (int k = 0; k < table.taps; ++k) {
            const float* src = in.pixel(0, table.first[std::size_t(y)] + k);
            for (std::size_t i = 0; i < row_values; ++i) {
                dst[i] += w[k] * src[i];
            }
        }
    }
    return out;
}

std::uint8_t to_byte(float v) {
    return std::uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

Picture divided_back(FloatPicture& in) {
    Picture out(in.width, in.height);
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        const float* p = in.values.data() + i;
        const std::uint8_t a = to_byte(p[3]);
        if (a == 0) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            out.rgba[i + std::size_t(c)] = to_byte(p[c] / p[3]);
        }
        out.rgba[i + 3] = a;
    }
    return out;
}

}  // namespace

Picture resample(const Picture& source, int width, int height) {
    check_sizes(source, width, height);
    if (width == source.width && height == source.height) {
        return source;
    }
    FloatPicture pixels = premultiplied(source);
    if (width != source.width) {
        pixels = filter_rows(pixels, width);
    }
    if (height != source.height) {
        pixels = filter_columns(pixels, height);
    }
    return divided_back(pixels);
}

}  // namespace cobble
