/*
 * Checks how rows are split into ranges for parallel lanes and how a pool of helper threads runs
 * one task. The split test counts in shared atomics how often each row is handed out. The pool
 * tests pass run a callable that takes a task index, expect index 0 on the calling thread, and
 * call run again after an exception to see that the pool still works.
 */
#include "pixels/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace cobble {
namespace {

TEST(SplitRows, CoversEveryRowOnceInIncreasingRangesPerLane) {
    for (const int rows : {0, 1, 15, 16, 17, 1000, 4099}) {
        for (const std::int64_t work : {std::int64_t{10}, std::int64_t{1} << 30}) {
            // Atomic counters, as lanes may mark rows at the same time; a row missed ends at 0 and
            // one handed out twice at 2.
            std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows));
            std::mutex mutex;
            std::vector<int> last_end(std::size_t(WorkerPool::shared().width()), 0);
            bool ordered = true;
            split_rows(rows, work, [&](int lane, int begin, int end) {
                ASSERT_GE(lane, 0);
                ASSERT_LT(lane, WorkerPool::shared().width());
                ASSERT_LT(begin, end);
                {
                    const std::lock_guard lock(mutex);
                    // A lane may skip rows that others took but may not go back: 0-16 then 32-48
                    // passes, and 16-32 after that fails.
                    ordered = ordered && begin >= last_end[std::size_t(lane)];
                    last_end[std::size_t(lane)] = end;
                }
                for (int y = begin; y < end; ++y) {
                    ++seen[std::size_t(y)];
                }
            });
            EXPECT_TRUE(ordered) << rows;
            for (int y = 0; y < rows; ++y) {
                ASSERT_EQ(seen[std::size_t(y)], 1) << rows << " rows, row " << y;
            }
        }
    }
}

TEST(WorkerPool, RunsTaskZeroOnTheCallerAndOthersOnHelpers) {
    WorkerPool pool(3);
    EXPECT_EQ(pool.width(), 4);
    for (int round = 0; round < 50; ++round) {
        std::mutex mutex;
        std::set<int> indices;
        std::thread::id first_thread;
        // The tasks share these 200 yields, which hold the run open long enough for helpers to
        // join. fetch_sub returns the old value, so each task leaves once it sees 0 or less.
        std::atomic<int> left{200};
        pool.run([&](int index) {
            {
                const std::lock_guard lock(mutex);
                // insert reports false when an index is handed out twice in one run.
                EXPECT_TRUE(indices.insert(index).second) << index;
                if (index == 0) {
                    first_thread = std::this_thread::get_id();
                }
            }
            while (left.fetch_sub(1) > 0) {
                std::this_thread::yield();
            }
        });
        EXPECT_EQ(first_thread, std::this_thread::get_id());
        EXPECT_TRUE(indices.count(0));
        // Helpers need not all join in a round, so the highest index is only bounded by width - 1.
        EXPECT_LE(*indices.rbegin(), 3);
    }
}

// A helper only joins while the caller's task runs, so the caller's task here
// waits for it before either fails.
TEST(WorkerPool, PassesOnAnExceptionAndStaysUsable) {
    WorkerPool pool(1);
    for (const int failing : {0, 1}) {
        std::atomic<bool> helper_started{false};
        const auto task = [&](int index) {
            if (index == 1) {
                helper_started = true;
            }
            while (!helper_started) {
                std::this_thread::yield();
            }
            if (index == failing) {
                throw std::runtime_error("task " + std::to_string(index));
            }
        };
        try {
            pool.run(task);
            ADD_FAILURE() << "no exception from task " << failing;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "task " + std::to_string(failing));
        }
    }
    std::atomic<int> ran{0};
    pool.run([&](int) { ++ran; });
    // The helper may come too late for so short a task, so one run is enough.
    EXPECT_GE(ran, 1);
}

}  // namespace
}  // namespace cobble
