/*
 * Runs one task on several threads at once and splits row loops over them. A caller publishes the
 * task under the mutex and bumps a generation number; helpers wake on it, run their own index and
 * count down, while the caller runs index 0 and then waits for the count to reach zero. Rounds are
 * serialised, since they share one set of task, count and error fields.
 */
#include "picture/worker_pool.h"

#include <algorithm>

namespace cobble {

namespace {

// Below this many operations, waking a helper costs more than it saves.
constexpr std::int64_t work_worth_sharing = 200'000;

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
    // hardware_concurrency() may return 0; the max then leaves zero helpers, and the caller does
    // all the work.
    static WorkerPool pool(std::max(1, int(std::thread::hardware_concurrency())) - 1);
    return pool;
}

void WorkerPool::run(int count, const std::function<void(int)>& task) {
    count = std::clamp(count, 0, width());
    if (count <= 1) {
        if (count == 1) {
            task(0);
        }
        return;
    }
    const std::lock_guard turn(callers_);
    {
        const std::lock_guard lock(mutex_);
        task_ = &task;
        count_ = count;
        pending_ = count - 1;
        error_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    std::exception_ptr own_error;
    try {
        task(0);
    } catch (...) {
        // Held back rather than thrown at once, because helpers may still be using `task`, which
        // must outlive them. It takes precedence over a helper's error.
        own_error = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    task_ = nullptr;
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
        // Helpers beyond the count were not included in pending_, so they must not decrement it.
        if (index >= count_) {
            continue;
        }
        const std::function<void(int)>& task = *task_;
        lock.unlock();
        std::exception_ptr error;
        try {
            task(index);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        // The first helper to fail wins; later errors are dropped.
        if (error && !error_) {
            error_ = error;
        }
        if (--pending_ == 0) {
            done_.notify_one();
        }
    }
}

int row_parts(int rows, std::int64_t work) {
    if (work < work_worth_sharing) {
        return 1;
    }
    return std::clamp(rows, 1, WorkerPool::shared().width());
}

void split_rows(int rows, std::int64_t work, const std::function<void(int part, int begin, int end)>& body) {
    const int parts = row_parts(rows, work);
    WorkerPool::shared().run(parts, [&](int part) {
        // Neighbouring parts share a bound, so no row is missed or repeated: 10 rows in 4 parts
        // give 0-2, 2-5, 5-7, 7-10. The product is 64-bit to avoid overflow.
        body(part, int(std::int64_t{rows} * part / parts), int(std::int64_t{rows} * (part + 1) / parts));
    });
}

}  // namespace cobble
