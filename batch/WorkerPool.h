// SPDX-License-Identifier: MIT
#pragma once

#include "table/TableRun.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads running tasks in the order given. With one job nothing runs in the
// background: each task runs at once in the caller's thread.
namespace holvane::batch {

class WorkerPool final : public table::Executor
{
public:
    explicit WorkerPool(int jobs);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    int jobs() const override { return m_jobs; }

    std::future<void> submit(std::function<void()> task) override;

    // body(i) for every i below count, spread over the threads; returns when all are done.
    void parallel_for(std::size_t count, const std::function<void(std::size_t)> &body) override;

private:
    void work();

    int m_jobs = 1;
    std::vector<std::thread> m_threads;
    std::deque<std::packaged_task<void()>> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace holvane::batch
