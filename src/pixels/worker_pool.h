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

    // The pool of the picture kernels: one helper for each core beyond the
    // first that the process may run on. Process-wide: pools of their own
    // would ask for more threads than the process has cores.
    static WorkerPool& shared();

    // How many threads can work at once: the helpers and the caller.
    int width() const { return int(threads_.size()) + 1; }

    // Calls task(0) on the calling thread and task(i), 0 < i < width(), on each
    // helper that becomes free before the caller's own call returns; then waits
    // for the helpers that started. A helper that comes too late skips, so a
    // busy machine never holds the caller up; tasks must therefore share their
    // work out among themselves (see split_rows). Rethrows the first exception
    // a task threw. Calls from several threads take turns.
    void run(const std::function<void(int)>& task);

private:
    void serve(int index);

    std::mutex callers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* task_ = nullptr;  // null while no call is open
    std::uint64_t generation_ = 0;
    int active_ = 0;
    bool stopping_ = false;
    std::exception_ptr error_;
    std::vector<std::thread> threads_;
};

// Calls body(worker, begin, end) for consecutive ranges of rows 0 .. rows - 1,
// which the calling thread and the free helpers take in turn when `work` (a
// rough count of operations) makes sharing worth the hand-over, else all on
// the calling thread. `worker` names the thread, 0 .. WorkerPool::shared().width()
// - 1, so that each may keep its own buffers; each worker gets its ranges in
// increasing order.
void split_rows(int rows, std::int64_t work, const std::function<void(int worker, int begin, int end)>& body);

}  // namespace cobble
