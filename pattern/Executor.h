// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <future>

// Where an evaluation's work is done: tasks run in the order given, a loop is spread over
// threads. holvane-batch gives its thread pool (batch/WorkerPool), the rest run inline.
namespace holvane::pattern {

class Executor
{
public:
    virtual ~Executor() = default;
    virtual int jobs() const = 0;
    virtual std::future<void> submit(std::function<void()> task) = 0;
    // body(i) for every i below count; returns when all are done.
    virtual void parallel_for(std::size_t count, const std::function<void(std::size_t)> &body) = 0;
};

// Everything at once in the caller's thread.
class InlineExecutor final : public Executor
{
public:
    int jobs() const override { return 1; }
    std::future<void> submit(std::function<void()> task) override
    {
        std::packaged_task<void()> packaged(std::move(task));
        std::future<void> done = packaged.get_future();
        packaged();
        return done;
    }
    void parallel_for(std::size_t count, const std::function<void(std::size_t)> &body) override
    {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
    }
};

} // namespace holvane::pattern
