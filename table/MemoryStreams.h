// SPDX-License-Identifier: MIT
#pragma once

#include "table/TableRun.h"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace holvane::table {

// A run's streams over memory, for the tests, the fuzzer and the benchmarks: the input is read
// from text, at most readSize bytes at a time (so that a check can cut it anywhere), and never
// fails; every write is appended to output. text and output must outlive the streams.
BatchStreams memory_streams(std::string_view text, std::string &output,
                            std::size_t readSize = std::numeric_limits<std::size_t>::max());

} // namespace holvane::table
