// SPDX-License-Identifier: MIT
#include "batch/BatchRun.h"

#include "batch/WorkerPool.h"

#include <algorithm>
#include <thread>

namespace holvane::batch {

// Runs run_table on a pool that lasts for this call; an unknown hardware thread count (0) becomes
// one thread.
BatchOutcome run_batch(const BatchOptions &options, const BatchStreams &streams)
{
    WorkerPool pool(options.jobs > 0
                        ? options.jobs
                        : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return run_table(options, streams, pool);
}

} // namespace holvane::batch
