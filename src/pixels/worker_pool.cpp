#include "pixels/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>

namespace cobble {

namespace {

// The cores this process may run on: fewer than the machine has when it is
// bound to some of them (taskset, a container's cpuset).
int usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Below this many operations, waking a helper costs more than it saves.
constexpr std::int64_t work_worth_sharing = 200'000;

// Ranges per thread: small enough that a thread the machine is slow to run
// holds up little, large enough that each range pays for starting it.
constexpr int ranges_per_thread = 4;
constexpr int fewest_rows_per_range = 8;

}  // namespace

WorkerPool::WorkerPool(int helpers) {
    threads_.reserve(std::size_t(helpers));
    for (int i = 1; i <= helpers; ++i) {
        threads_.emplace_back([this, i] { serve(i); });
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(usable_cores() - 1);
    return pool;
}

void WorkerPool::run(const std::function<void(int)>& task) {
    if (threads_.empty()) {
        task(0);
        return;
    }
    const std::lock_guard turn(callers_);
    {
        const std::lock_guard lock(mutex_);
        task_ = &task;
        error_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    std::exception_ptr own_error;
    try {
        task(0);
    } catch (...) {
        own_error = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    task_ = nullptr;
    done_.wait(lock, [this] { return active_ == 0; });
    if (own_error) {
        std::rethrow_exception(own_error);
    }
    if (error_) {
        std::rethrow_exception(error_);
    }
}

void WorkerPool::serve(int index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) {
            return;
        }
        seen = generation_;
        if (task_ == nullptr) {
            continue;
        }
        const std::function<void(int)>& task = *task_;
        ++active_;
        lock.unlock();
        std::exception_ptr error;
        try {
            task(index);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) {
            error_ = error;
        }
        if (--active_ == 0) {
            done_.notify_one();
        }
    }
}

void split_rows(int rows, std::int64_t work, const std::function<void(int worker, int begin, int end)>& body) {
    WorkerPool& pool = WorkerPool::shared();
    if (work < work_worth_sharing || pool.width() == 1 || rows < 2 * fewest_rows_per_range) {
        if (rows > 0) {
            body(0, 0, rows);
        }
        return;
    }
    const int ranges = std::min(pool.width() * ranges_per_thread, rows / fewest_rows_per_range);
    std::atomic<int> next{0};
    pool.run([&](int worker) {
        for (int range = next++; range < ranges; range = next++) {
            body(worker, int(std::int64_t{rows} * range / ranges), int(std::int64_t{rows} * (range + 1) / ranges));
        }
    });
}

}  // namespace cobble
