#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "canvas/compositor.h"
#include "pixels/premultiply.h"
#include "render/turn.h"
#include "test_pictures.h"

namespace cobble::test {

constexpr Color background{0xfd, 0xf5, 0xe6, 0xff};
constexpr Size whole_size{3000, 3000};

// The premultiplied pixel at (x, y) of the picture `whole`: of every alpha,
// clear and opaque ones often, following from where it lies alone, so that
// every window of the picture holds the same pixels there.
inline std::uint32_t whole_pixel(std::uint64_t whole, int x, int y) {
    std::uint64_t h = whole * 0x9E3779B97F4A7C15u ^ (std::uint64_t(std::uint32_t(x)) << 32 | std::uint32_t(y));
    h = (h ^ h >> 31) * 0xBF58476D1CE4E5B9u;
    h = (h ^ h >> 29) * 0x94D049BB133111EBu;
    h ^= h >> 32;
    const std::uint32_t alpha = h % 3 == 0 ? 0 : h % 3 == 1 ? 255 : std::uint32_t(h >> 8 & 0xFF);
    const auto channel = [&](int shift) { return std::uint32_t(h >> shift & 0xFF) * alpha / 255; };
    return alpha << 24 | channel(16) << 16 | channel(24) << 8 | channel(40);
}

// A picture of the stack: premultiplied pixels that never change once made,
// as a display picture's.
// A window of a picture starts at (held_left, held_top) of it; windows of
// one non-zero `whole` agree wherever both hold pixels. Their windows start
// far enough into the whole, of whole_size, that the steps never leave it.
struct Pixels {
    std::uint64_t serial;
    int width;
    int height;
    std::vector<std::uint32_t> words;
    int held_left = 0;
    int held_top = 0;
    std::uint64_t whole = 0;
};

struct Piece {
    int item;
    std::shared_ptr<const Pixels> pixels;
    int left;
    int top;

    Rect place() const { return {left, top, pixels->width, pixels->height}; }
    Layer layer() const {
        return {item,
                pixels->serial,
                place(),
                pixels->words.data(),
                pixels->width,
                pixels->held_left,
                pixels->held_top,
                pixels->whole,
                pixels->whole ? whole_size : Size{},
                pixels};
    }
};

// Seeded stacks of pictures of random sizes and places (partly off every
// edge), soft alpha, turned by any angle or a quarter turn, changed as the
// canvas's items are: the one changed last is the one above the kept
// composite, and each step composes only the area it leaves to repaint, as
// the widget does. After every step the whole frame must equal blending
// every layer over the background.
class Stack {
public:
    explicit Stack(std::uint32_t seed) : random_(seed), compositor_(background) { compositor_.resize(size_); }

    std::shared_ptr<const Pixels> picture() {
        const int width = pick(1, 70), height = pick(1, 50);
        Picture p = test::detailed_picture(width, height, std::uint32_t(random_()));
        const int kind = pick(0, 6);
        if (kind == 6) return whole_window(++wholes_, width, height, 1000, 1000);
        if (kind == 0) p = test::flat_picture(width, height, {std::uint8_t(pick(0, 255)), 90, 200, 255});
        const int angle = kind == 1 ? 90 * pick(1, 3) : kind == 2 ? pick(1, 359) : 0;
        if (angle) p = turn(p, angle);
        auto pixels = std::make_shared<Pixels>(Pixels{++serial_, p.width, p.height, {}});
        pixels->words.resize(std::size_t(p.width) * p.height);
        premultiply_argb32(p, pixels->words.data(), p.width);
        return pixels;
    }

    // A window of `whole`, width x height from (left, top) of it.
    std::shared_ptr<const Pixels> whole_window(std::uint64_t whole, int width, int height, int left, int top) {
        auto pixels = std::make_shared<Pixels>(Pixels{++serial_, width, height, {}, left, top, whole});
        pixels->words.resize(std::size_t(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels->words[std::size_t(y) * width + x] = whole_pixel(whole, left + x, top + y);
        return pixels;
    }

    // Another window of the picture `from` is one of, moved by (dx, dy) in
    // it and a few pixels larger or smaller: of the same whole, or else the
    // same pixels where the two overlap but now and then one, and new ones
    // beyond.
    std::shared_ptr<const Pixels> window(const Pixels& from, int dx, int dy) {
        const int width = std::max(1, from.width + pick(-3, 3)), height = std::max(1, from.height + pick(-3, 3));
        if (from.whole != 0 && pick(0, 2) != 0)
            return whole_window(from.whole, width, height, from.held_left + dx, from.held_top + dy);
        auto pixels =
            std::make_shared<Pixels>(Pixels{++serial_, width, height, {}, from.held_left + dx, from.held_top + dy});
        const Picture fresh = test::detailed_picture(width, height, std::uint32_t(random_()));
        pixels->words.resize(std::size_t(width) * height);
        premultiply_argb32(fresh, pixels->words.data(), width);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int fx = x + dx, fy = y + dy;
                if (fx >= 0 && fy >= 0 && fx < from.width && fy < from.height)
                    pixels->words[std::size_t(y) * width + x] = from.words[std::size_t(fy) * from.width + fx];
            }
        }
        if (pick(0, 2) == 0) {
            std::uint32_t& changed = pixels->words[std::size_t(pick(0, height - 1)) * width + pick(0, width - 1)];
            changed = changed == 0xFF000000u ? 0xFFFFFFFFu : 0xFF000000u;
        }
        return pixels;
    }

    void add(std::shared_ptr<const Pixels> pixels, int left, int top) {
        pieces_.push_back({++last_item_, std::move(pixels), left, top});
        repaint(pieces_.back().place());
    }

    void add_new() { add(picture(), pick(-40, size_.width), pick(-30, size_.height)); }

    // One random step; returns what it did, for messages.
    const char* step() {
        if (pieces_.empty()) {
            add_new();
            return "add";
        }
        const std::size_t i = std::size_t(pick(0, int(pieces_.size()) - 1));
        Piece& piece = pieces_[i];
        const Rect before = piece.place();
        switch (pick(0, 9)) {
            case 0:
                piece.pixels = picture();
                changing_ = piece.item;
                repaint(bounding(before, piece.place()));
                return "new picture";
            case 1:
            case 2:
                piece.left += pick(-15, 15);
                piece.top += pick(-15, 15);
                changing_ = piece.item;
                repaint(bounding(before, piece.place()));
                return "move";
            case 3:
                std::rotate(pieces_.begin() + std::ptrdiff_t(i), pieces_.begin() + std::ptrdiff_t(i) + 1,
                            pieces_.end());
                repaint(before);
                return "raise";
            case 4:
                std::rotate(pieces_.begin(), pieces_.begin() + std::ptrdiff_t(i),
                            pieces_.begin() + std::ptrdiff_t(i) + 1);
                repaint(before);
                return "lower";
            case 5: add(piece.pixels, piece.left + 30, piece.top + 30); return "copy";
            case 6:
                deleted_.push_back(piece);
                if (changing_ == piece.item) changing_.reset();
                pieces_.erase(pieces_.begin() + std::ptrdiff_t(i));
                repaint(before);
                return "delete";
            case 7:
                if (deleted_.empty()) return "nothing to restore";
                pieces_.push_back(deleted_.back());
                deleted_.pop_back();
                repaint(pieces_.back().place());
                return "restore";
            case 8:
                piece.pixels = window(*piece.pixels, pick(-6, 6), pick(-6, 6));
                piece.left += pick(-6, 6);
                piece.top += pick(-6, 6);
                changing_ = piece.item;
                repaint(bounding(before, piece.place()));
                return "new window";
            default: add_new(); return "add";
        }
    }

    // A screen of another ratio: the canvas at another size, all repainted.
    void resize(Size size) {
        size_ = size;
        compositor_.resize(size);
        repaint({0, 0, size.width, size.height});
    }

    std::vector<std::uint32_t> frame() const {
        const std::size_t count = std::size_t(size_.width) * size_.height;
        return {compositor_.frame(), compositor_.frame() + count};
    }

    std::vector<std::uint32_t> all_blended() const {
        std::vector<std::uint32_t> out(std::size_t(size_.width) * size_.height);
        compositor_.blend_all(layers(), {0, 0, size_.width, size_.height}, out.data());
        return out;
    }

    std::size_t count() const { return pieces_.size(); }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::vector<Layer> layers() const {
        std::vector<Layer> out;
        for (const Piece& piece : pieces_) out.push_back(piece.layer());
        return out;
    }

    const Compositor& compositor() const { return compositor_; }
    // How many layers lie below the one changed last: all while none is.
    std::size_t below() const {
        const std::vector<Layer> all = layers();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (changing_ == all[i].item) return i;
        return all.size();
    }
    Size size() const { return size_; }

    // The areas composed since the last call, in order.
    std::vector<Rect> take_repainted() { return std::exchange(repainted_, {}); }

private:
    void repaint(const Rect& area) {
        compositor_.compose(layers(), below(), area);
        repainted_.push_back(area);
    }

    std::mt19937 random_;
    Compositor compositor_;
    Size size_{160, 90};
    std::vector<Piece> pieces_;
    std::vector<Piece> deleted_;
    std::vector<Rect> repainted_;
    std::optional<int> changing_;
    int last_item_ = 0;
    std::uint64_t serial_ = 0;
    std::uint64_t wholes_ = 0;
};

}  // namespace cobble::test
