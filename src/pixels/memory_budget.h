#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace cobble {

// The editor is never to be killed for memory: before it allocates anything
// large (decoded pixels, a new look, display and scratch memory) it checks
// that the allocation fits the memory the system can still give it, and an
// action that does not fit is refused before it changes anything.
//
// The room is the least of:
// - what the system has available (MemAvailable in /proc/meminfo);
// - what is left of the process's address-space limit (RLIMIT_AS), if set;
// - what is left under the memory limit of the process's control group and
//   of each group above it (cgroup v2 memory.max, v1 memory.limit_in_bytes),
//   where one is set;
// less a reserve for the toolkit and everything small.
//
// Control-group files are only ever read.

// An action refused, or failed, for memory. Its message names the file, the
// action and the memory it needed.
class OutOfMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Allocations smaller than this are not checked: they fit in the reserve.
inline constexpr std::size_t checked_allocation_bytes = std::size_t{1} << 20;
// Kept free for the toolkit, the allocator's own needs and small allocations.
inline constexpr std::uint64_t memory_reserve_bytes = std::uint64_t{64} << 20;

// Room for allocations, and what limits it ("memory available", "address-space
// limit", "control group /a/b"), for messages.
struct MemoryRoom {
    std::uint64_t bytes = 0;
    std::string limited_by;
};

// Where the system's figures are read from; other roots serve tests.
struct MemoryFiles {
    std::filesystem::path proc = "/proc";
    std::filesystem::path cgroup = "/sys/fs/cgroup";
};

// The room the system leaves this process now, before the reserve is taken off.
MemoryRoom system_memory_room(const MemoryFiles& files = {});

// Throws OutOfMemory, naming the file and the action of the innermost
// memory_action() and `what` ("a 4000 x 3000 picture"), when `bytes` more do
// not fit in the room less the reserve. Does nothing for small allocations.
void check_memory(std::size_t bytes, std::string_view what);

// Whether check_memory() would let `bytes` more be had: for memory that is
// only worth having while there is room, such as a kept picture.
bool memory_fits(std::size_t bytes);

// In place of the system's room, while it lives: `bytes` of room and no
// reserve, so that tests can run the editor out of memory. With
// `fail_allocations`, what does not fit is not refused but fails as an
// allocation does, with std::bad_alloc, where it would have been made.
class MemoryBudgetForTests {
public:
    explicit MemoryBudgetForTests(std::uint64_t bytes, bool fail_allocations = false);
    ~MemoryBudgetForTests();
    MemoryBudgetForTests(const MemoryBudgetForTests&) = delete;
    MemoryBudgetForTests& operator=(const MemoryBudgetForTests&) = delete;

    std::uint64_t bytes() const { return bytes_; }
    bool fail_allocations() const { return fail_allocations_; }

private:
    const MemoryBudgetForTests* outer_;
    std::uint64_t bytes_;
    bool fail_allocations_;
};

namespace detail {

// The user's action that memory checks and failures are named after: the
// outermost of nested memory_action() calls, which is what the user asked for
// ("copy"), not the step of it that ran short ("read").
class ActionName {
public:
    // `file` lives at least as long as this.
    ActionName(const std::filesystem::path& file, std::string_view action);
    ~ActionName();
    ActionName(const ActionName&) = delete;
    ActionName& operator=(const ActionName&) = delete;

    // "photo.png: cannot copy" for the outermost action.
    static std::string failed();

private:
    const ActionName* outer_;
    const std::filesystem::path* file_;
    std::string_view action_;
};

}  // namespace detail

// Runs `work` as `action` ("copy", "fill") on `file`: memory checks inside
// name them, and a std::bad_alloc inside becomes OutOfMemory naming them.
template <typename Work>
decltype(auto) memory_action(const std::filesystem::path& file, std::string_view action, Work&& work) {
    // The file's name is spelled out only when a message needs it: this runs
    // on every redraw.
    const detail::ActionName named(file, action);
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        throw OutOfMemory(detail::ActionName::failed() + ": out of memory");
    }
}

}  // namespace cobble
