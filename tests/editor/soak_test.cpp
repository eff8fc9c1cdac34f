// Long random sessions on the real editor logic over a real (offscreen)
// canvas, checking the editor's invariants after every event.

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "canvas/event_boundary.h"
#include "editor/keys.h"
#include "editor/pointer.h"
#include "editor_fixture.h"

namespace cobble::test {
namespace {

// Every key the editor knows, with the variants Shift, Caps Lock and Control make.
const std::vector<KeyEvent> keys{
    {"Up", "", 0},
    {"Down", "", 0},
    {"Left", "", 0},
    {"Right", "", control_mask},
    {"plus", "+", 1},
    {"KP_Add", "+", 0},
    {"minus", "-", 0},
    {"x", "x", 0},
    {"X", "X", 1},
    {"X", "X", 2},
    {"y", "y", 0},
    {"Y", "Y", 1},
    {"r", "r", 0},
    {"R", "R", 1},
    {"bracketleft", "[", 0},
    {"bracketright", "]", 0},
    {"c", "c", 0},
    {"c", "\x03", 4},
    {"Delete", "\x7f", 0},
    {"z", "\x1a", 4},
    {"Z", "\x1a", 5},
    {"z", "z", 0},
    {"b", "b", 0},
    {"v", "v", 0},
    {"1", "1", 0},
    {"5", "5", 0},
    {"0", "0", 0},
    {"q", "q", 0},
    {"w", "w", 0},
    {"e", "e", 0},
    {"BackSpace", "\x08", 0},
    {"Shift_L", "", 0},
};

// Keys held down, with how often they repeat: long enough to take a part below
// one pixel, and to bring it back.
struct Burst {
    KeyEvent key;
    int presses;
};
const std::vector<Burst> bursts{
    {{"minus", "-", 0}, 300}, {{"X", "X", 1}, 300}, {{"Y", "Y", 1}, 300},
    {{"plus", "+", 1}, 60},   {{"x", "x", 0}, 60},  {{"y", "y", 0}, 60},
};

// AddressSanitizer holds freed memory back on purpose (and finds leaks itself).
#ifdef __SANITIZE_ADDRESS__
constexpr bool resident_memory_is_meaningful = false;
#else
constexpr bool resident_memory_is_meaningful = true;
#endif

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A soft-edged picture with a half-transparent middle.
Picture soft_picture(int width, int height, std::uint8_t red) {
    PictureWriter p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p.pixel(x, y);
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const bool middle = x > width / 3 && x < 2 * width / 3;
            px[0] = red;
            px[1] = std::uint8_t(x * 255 / width);
            px[2] = std::uint8_t(y * 255 / height);
            px[3] = edge ? 0 : middle ? 128 : 255;
        }
    return p;
}

class SoakTest : public EditorFixture, public ::testing::WithParamInterface<unsigned> {};

TEST_P(SoakTest, RandomSessionKeepsTheEditorConsistent) {
    const unsigned seed = GetParam();
    constexpr int events = 35000;
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    for (int i = 0; i < 3; ++i) {
        const std::filesystem::path file = folder / ("part" + std::to_string(i) + ".png");
        write_png(file, soft_picture(30 + 4 * i, 20 + 6 * i, std::uint8_t(60 * i)));
        add_part(file, 150 * (i + 1), 150 + 50 * i);
    }

    const long memory_at_start = resident_kib();
    for (int event = 0; event < events; ++event) {
        const int kind = pick(1000);
        run_handler([&] {
            if (kind == 0) {
                const Burst& held = bursts[std::size_t(pick(int(bursts.size())))];
                for (int press = 0; press < held.presses; ++press) run_handler([&] { on_key(state, held.key); });
            } else if (kind < 200) {
                on_click(state, {pick(1200) - 80, pick(700) - 60});
            } else if (kind < 400) {
                on_drag(state, {pick(1200) - 80, pick(700) - 60});
            } else {
                on_key(state, keys[std::size_t(pick(int(keys.size())))]);
            }
        });
        const std::string broken = check_invariants();
        ASSERT_EQ(broken, "") << "seed " << seed << ", event " << event;
    }
    // Copies add parts and deleted parts hold their pictures: allow for those.
    const long per_part_kib = 64;
    const long allowance = per_part_kib * long(state.parts.size() + state.deleted_parts.size()) + 32 * 1024;
    if (resident_memory_is_meaningful) {
        EXPECT_LT(resident_kib() - memory_at_start, allowance) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace cobble::test
