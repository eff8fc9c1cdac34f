#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cobble {

// Threads kept waiting for work, so that one kernel call can split its rows
// over the cores without starting threads each time. Work never outlives the
// call that hands it out.
class WorkerPool {
public:
    // `helpers` threads besides the caller's.
    explicit WorkerPool(int helpers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The pool of the picture kernels: one helper for each core beyond the first.
    static WorkerPool& shared();

    // How many tasks run at once: the helpers and the caller.
    int width() const { return int(threads_.size()) + 1; }

    // Runs task(0) to task(count - 1), at most width() of them, task 0 on the
    // calling thread, and returns when all have finished, rethrowing the first
    // exception one of them threw. Calls from several threads take turns.
    void run(int count, const std::function<void(int)>& task);

private:
    void serve(int index);

    std::mutex callers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* task_ = nullptr;
    int count_ = 0;
    int pending_ = 0;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

// Splits rows 0 .. rows - 1 into contiguous ranges, as many as the pool runs at
// once when `work` (a rough count of operations) makes that worth the hand-over,
// else one, and calls body(part, begin, end) for each.
void split_rows(int rows, std::int64_t work, const std::function<void(int part, int begin, int end)>& body);

// How many parts split_rows() makes for `rows` rows of `work` operations.
int row_parts(int rows, std::int64_t work);

}  // namespace cobble
