/*
 * Tests how much memory the program believes it may use, and the messages it gives when a picture
 * would need more. The first half feeds made-up system files to the room calculation, so that
 * available memory, a control group or the address-space limit is in turn the tightest. The second
 * half sets a small budget or throws an allocation failure inside a named action and compares the
 * resulting text.
 */
#include "pixels/memory_budget.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "pixels/picture.h"

namespace cobble {
namespace {

constexpr std::uint64_t mib = std::uint64_t{1} << 20;

// A private /proc and /sys/fs/cgroup of plain files: the machine's own
// control groups are never touched.
class SystemFiles : public testing::Test {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised tests have a slash in their name, such as LimitTheRoom/GroupOverItsLimit,
        // which would otherwise become a nested directory.
        std::replace(name.begin(), name.end(), '/', '_');
        root_ = std::filesystem::path(testing::TempDir()) / ("memory_" + name);
        // A run that died before TearDown may have left files here, and a stale limit would change
        // the result.
        std::filesystem::remove_all(root_);
        files_ = {root_ / "proc", root_ / "cgroup"};
        // The three figures differ so that reading the wrong field shows: 2097152 kB is the 2048
        // MiB expected when nothing else limits.
        write(files_.proc / "meminfo", "MemTotal:       8000000 kB\nMemFree:  100 kB\nMemAvailable:    2097152 kB\n");
        write(files_.proc / "self" / "statm", "1000 500 0 0 0 0 0\n");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    static void write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    std::filesystem::path root_;
    MemoryFiles files_;
};

TEST_F(SystemFiles, WithoutLimitsTheRoomIsWhatIsAvailable) {
    write(files_.proc / "self" / "cgroup", "0::/\n");
    const MemoryRoom room = system_memory_room(files_);
    EXPECT_EQ(room.bytes, 2048 * mib);
    EXPECT_EQ(room.limited_by, "memory available");
}

// A control group's files, below the fake /sys/fs/cgroup.
struct GroupFile {
    const char* path;
    std::string text;
};

struct GroupCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* membership;  // /proc/self/cgroup
    std::vector<GroupFile> files;
    std::uint64_t room;
    const char* limited_by;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GroupCase.
void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

// Room is limit less usage: 1000 - 700 = 300 MiB, and 512 - 500 = 12 MiB. A group over its limit
// has none: 1000 - 5000 must give 0, not wrap round to a huge unsigned number.
const GroupCase group_cases[] = {
    // cgroup v2: every group up to the root limits, and "max" is no limit.
    {"TightestOfNestedGroups",
     "0::/user/session\n",
     {{"user/session/memory.max", "max\n"},
      {"user/session/memory.current", "900000000\n"},
      {"user/memory.max", std::to_string(1000 * mib)},
      {"user/memory.current", std::to_string(700 * mib)}},
     300 * mib,
     "control group /user"},
    // cgroup v1: the memory controller's own hierarchy, whatever others share its line.
    {"VersionOneMemoryController",
     "5:cpu,cpuacct:/other\n4:memory:/box\n0::/\n",
     {{"memory/box/memory.limit_in_bytes", std::to_string(512 * mib)},
      {"memory/box/memory.usage_in_bytes", std::to_string(500 * mib)},
      {"memory/memory.limit_in_bytes", "9223372036854771712\n"},
      {"memory/memory.usage_in_bytes", "1\n"}},
     12 * mib,
     "control group /box"},
    {"GroupOverItsLimit",
     "0::/full\n",
     {{"full/memory.max", "1000\n"}, {"full/memory.current", "5000\n"}},
     0,
     "control group /full"},
};

class ControlGroups : public SystemFiles, public testing::WithParamInterface<GroupCase> {};

TEST_P(ControlGroups, LimitTheRoom) {
    const GroupCase& c = GetParam();
    write(files_.proc / "self" / "cgroup", c.membership);
    for (const GroupFile& file : c.files) write(files_.cgroup / file.path, file.text);
    // SetUp's 2048 MiB available is more than the room in each case, so the group is what limits.
    const MemoryRoom room = system_memory_room(files_);
    EXPECT_EQ(room.bytes, c.room);
    EXPECT_EQ(room.limited_by, c.limited_by);
}

INSTANTIATE_TEST_SUITE_P(Memory, ControlGroups, testing::ValuesIn(group_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// The address-space limit against the address space in use (statm's first
// field). The limit is set well above what this process uses, and put back.
TEST_F(SystemFiles, AddressSpaceLimitCountsWhatIsMapped) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    std::ifstream real_statm("/proc/self/statm");
    std::uint64_t real_pages = 0;
    real_statm >> real_pages;
    const std::uint64_t page = std::uint64_t(sysconf(_SC_PAGESIZE));
    // The 4096 MiB of headroom lets this process go on allocating while the limit is lowered.
    const std::uint64_t limit = real_pages * page + 4096 * mib;
    // A soft limit cannot be set above the hard one, so setrlimit would fail.
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < limit) GTEST_SKIP() << "hard limit too low";
    // The fake file claims all but 100 MiB of the limit as mapped, which is tighter than the 2048
    // MiB available.
    write(files_.proc / "self" / "statm", std::to_string((limit - 100 * mib) / page) + " 1 0 0 0 0 0\n");
    // Only the soft limit changes, as an unprivileged process could not raise a lowered hard limit
    // again.
    rlimit lowered = before;
    lowered.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    const MemoryRoom room = system_memory_room(files_);
    // Put back before the expectations, so that a wrong result cannot leave later tests under the
    // lowered limit.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    EXPECT_EQ(room.bytes, 100 * mib);
    EXPECT_EQ(room.limited_by, "address-space limit");
}

TEST(MemoryBudget, RefusalNamesTheFileTheActionAndTheMemory) {
    const MemoryBudgetForTests budget(3 * mib);
    try {
        // A 1000 x 1000 picture takes 4,000,000 bytes, or 3.8 MiB, against a budget of 3. Of the
        // two nested actions the message names the outer one, "copy", and gives the file only
        // once.
        memory_action("photos/cat.png", "copy",
                      [] { memory_action("photos/cat.png", "read", [] { PictureWriter(1000, 1000); }); });
        FAIL() << "allocated past the budget";
    } catch (const OutOfMemory& e) {
        EXPECT_STREQ(e.what(),
                     "photos/cat.png: cannot copy: a 1000 x 1000 picture needs 3.8 MiB, only 3.0 MiB free "
                     "(memory budget)");
    }
    // After the refusal a picture of 1,000,000 bytes still fits the same budget.
    EXPECT_NO_THROW(memory_action("photos/cat.png", "copy", [] { PictureWriter(500, 500); }));
}

TEST(MemoryBudget, FailedAllocationBecomesAMessageNamingTheAction) {
    try {
        memory_action("a.png", "fill", [] { throw std::bad_alloc(); });
        FAIL() << "no error";
    } catch (const OutOfMemory& e) {
        EXPECT_STREQ(e.what(), "a.png: cannot fill: out of memory");
    }
}

// Without a test budget the system's room is checked: more than any machine has is refused.
TEST(MemoryBudget, SystemRoomRefusesWhatNoMachineHas) {
    try {
        memory_action("huge.png", "read", [] { check_memory(std::size_t{1} << 60, "a huge picture"); });
        FAIL() << "no error";
    } catch (const OutOfMemory& e) {
        // 2^60 bytes are 2^40 MiB, the number in the text. Only the start is compared, since the
        // free room that follows depends on the machine.
        EXPECT_TRUE(
            std::string(e.what()).starts_with("huge.png: cannot read: a huge picture needs 1099511627776.0 MiB, only "))
            << e.what();
    }
}

}  // namespace
}  // namespace cobble
