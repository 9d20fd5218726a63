// SPDX-License-Identifier: MIT
#include "batch/WorkerPool.h"

#include <algorithm>
#include <atomic>

namespace holvane::batch {

// Runs tasks on threads fed from one queue, or directly in the caller when there is one job.
// submit() queues a task and wakes a thread, work() takes it from the front, and its future
// reports completion or an exception. m_mutex guards m_queue and m_stopping.
WorkerPool::WorkerPool(int jobs)
    : m_jobs(std::max(jobs, 1))
{
    if (m_jobs > 1)
        for (int i = 0; i < m_jobs; ++i)
            m_threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

std::future<void> WorkerPool::submit(std::function<void()> task)
{
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    if (m_threads.empty()) {
        packaged();
        return done;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(packaged));
    }
    m_wake.notify_one();
    return done;
}

void WorkerPool::work()
{
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Empty here means stopping: tasks still queued at destruction are run before the
            // threads end.
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Run without the lock, so other threads can take tasks meanwhile.
        task();
    }
}

void WorkerPool::parallel_for(std::size_t count, const std::function<void(std::size_t)> &body)
{
    if (m_threads.empty() || count < 2) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    const auto drain = [&] {
        // The atomic increment gives each index to one thread; a helper starting late finds none
        // left and returns.
        for (std::size_t i = next++; i < count; i = next++)
            body(i);
    };
    std::vector<std::future<void>> helpers;
    // The caller drains too: 4 jobs and 3 items need min(4, 3) - 1 = 2 helpers.
    const auto extra = std::min<std::size_t>(static_cast<std::size_t>(m_jobs), count) - 1;
    for (std::size_t i = 0; i < extra; ++i)
        helpers.push_back(submit(drain));
    drain();
    for (std::future<void> &helper : helpers)
        helper.get();
}

} // namespace holvane::batch
