#include "pixels/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace cobble {

namespace {

constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

// The first whole number in a file, or nothing when the file is missing or
// holds none ("max" in cgroup v2 says there is no limit).
std::optional<std::uint64_t> number_in(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::uint64_t value = 0;
    if (in >> value) return value;
    return std::nullopt;
}

std::optional<std::uint64_t> meminfo_field(const std::filesystem::path& file, std::string_view field) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            std::istringstream value(line.substr(field.size() + 1));
            std::uint64_t kib = 0;
            if (value >> kib) return kib * 1024;
        }
    }
    return std::nullopt;
}

void take_least(MemoryRoom& room, std::uint64_t bytes, std::string limited_by) {
    if (bytes < room.bytes) room = {bytes, std::move(limited_by)};
}

std::uint64_t left_under(std::uint64_t limit, std::uint64_t used) { return limit > used ? limit - used : 0; }

// The address space in use, against RLIMIT_AS: the first field of statm, in pages.
void take_address_space(MemoryRoom& room, const MemoryFiles& files) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    const std::optional<std::uint64_t> pages = number_in(files.proc / "self" / "statm");
    if (!pages) return;
    const std::uint64_t used = *pages * std::uint64_t(sysconf(_SC_PAGESIZE));
    take_least(room, left_under(limit.rlim_cur, used), "address-space limit");
}

// Every group from the process's own up to the root of its hierarchy limits it.
void take_groups(MemoryRoom& room, const std::filesystem::path& root, const std::filesystem::path& group,
                 const char* limit_file, const char* usage_file) {
    for (std::filesystem::path at = group;; at = at.parent_path()) {
        const std::filesystem::path dir = root / at.relative_path();
        const std::optional<std::uint64_t> limit = number_in(dir / limit_file);
        const std::optional<std::uint64_t> usage = number_in(dir / usage_file);
        if (limit && usage) take_least(room, left_under(*limit, *usage), "control group " + at.string());
        if (at == at.root_path() || at.empty()) break;
    }
}

// A comma-separated list of controllers ("cpu,cpuacct") that holds "memory".
bool has_memory_controller(std::string_view controllers) {
    while (!controllers.empty()) {
        const std::size_t comma = controllers.find(',');
        if (controllers.substr(0, comma) == "memory") return true;
        if (comma == std::string_view::npos) break;
        controllers.remove_prefix(comma + 1);
    }
    return false;
}

// /proc/self/cgroup: "0::/path" for cgroup v2, "N:memory:/path" (the memory
// controller among others) for v1.
void take_control_groups(MemoryRoom& room, const MemoryFiles& files) {
    std::ifstream in(files.proc / "self" / "cgroup");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        const std::filesystem::path group = line.substr(second + 1);
        if (controllers.empty()) {
            take_groups(room, files.cgroup, group, "memory.max", "memory.current");
        } else if (has_memory_controller(controllers)) {
            take_groups(room, files.cgroup / "memory", group, "memory.limit_in_bytes", "memory.usage_in_bytes");
        }
    }
}

std::string mebibytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / double(1 << 20));
    return text;
}

// Process-wide, as the memory it stands in for: a test's budget is the whole
// process's while it lives.
const MemoryBudgetForTests* budget_for_tests = nullptr;
// The action an allocation belongs to, for its message. Each thread names its
// own action: start-up reads its files side by side.
thread_local const detail::ActionName* innermost_action = nullptr;

// The room for one more allocation: the test budget, or the system's less the reserve.
MemoryRoom budget_room() {
    if (budget_for_tests) return {budget_for_tests->bytes(), "memory budget"};
    MemoryRoom room = system_memory_room();
    room.bytes = left_under(room.bytes, memory_reserve_bytes);
    return room;
}

}  // namespace

MemoryRoom system_memory_room(const MemoryFiles& files) {
    MemoryRoom room{unlimited, "no limit"};
    if (const std::optional<std::uint64_t> available = meminfo_field(files.proc / "meminfo", "MemAvailable"))
        take_least(room, *available, "memory available");
    take_address_space(room, files);
    take_control_groups(room, files);
    return room;
}

MemoryBudgetForTests::MemoryBudgetForTests(std::uint64_t bytes, bool fail_allocations)
    : outer_(budget_for_tests), bytes_(bytes), fail_allocations_(fail_allocations) {
    budget_for_tests = this;
}

MemoryBudgetForTests::~MemoryBudgetForTests() { budget_for_tests = outer_; }

bool memory_fits(std::size_t bytes) {
    return (bytes < checked_allocation_bytes && !budget_for_tests) || bytes <= budget_room().bytes;
}

void check_memory(std::size_t bytes, std::string_view what) {
    if (memory_fits(bytes)) return;
    const MemoryRoom room = budget_room();
    if (budget_for_tests && budget_for_tests->fail_allocations()) throw std::bad_alloc();
    throw OutOfMemory(detail::ActionName::failed() + ": " + std::string(what) + " needs " + mebibytes(bytes) +
                      ", only " + mebibytes(room.bytes) + " free (" + room.limited_by + ")");
}

namespace detail {

ActionName::ActionName(const std::filesystem::path& file, std::string_view action)
    : outer_(innermost_action), file_(&file), action_(action) {
    innermost_action = this;
}

ActionName::~ActionName() { innermost_action = outer_; }

std::string ActionName::failed() {
    const ActionName* outermost = innermost_action;
    if (!outermost) return "cannot allocate";
    while (outermost->outer_) outermost = outermost->outer_;
    return outermost->file_->string() + ": cannot " + std::string(outermost->action_);
}

}  // namespace detail

}  // namespace cobble
