// SPDX-License-Identifier: MIT
#pragma once

#include "table/TableRun.h"

// holvane-batch's run: table/TableRun.h's over the threads of a WorkerPool.
namespace holvane::batch {

using namespace holvane::table;

// Reads the CSV from streams.read, writes the output through streams.write, on options.jobs
// threads (0: one per core).
BatchOutcome run_batch(const BatchOptions &options, const BatchStreams &streams);

} // namespace holvane::batch
