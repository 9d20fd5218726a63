// SPDX-License-Identifier: MIT
#pragma once

#include "capability/Capability.h"
#include "pattern/BestFit.h"
#include "pattern/DecisionRule.h"
#include "pattern/Executor.h"
#include "pattern/StreamingEvaluation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// holvane-batch's work: CSV rows in, the rows with their results out, the summary of each
// pattern and the capability of each characteristic. Everything but opening files, the command line
// and the threads, so that tests, the fuzzer and the Pattern window's files run it in memory.
namespace holvane::table {

struct BatchOptions
{
    pattern::FitMode fit = pattern::FitMode::None;
    std::optional<double> maxShift; // --max-shift
    // --decision-rule and --uncertainty; either one given puts a comment line stating them
    // before the header.
    std::optional<pattern::DecisionRule> decisionRule;
    std::optional<double> uncertainty;
    int jobs = 0;                                  // threads (batch/WorkerPool); 0: one per core
    bool summary = false;                          // produce the per-pattern summary
    std::string summaryPath;                       // --summary FILE
    bool capability = false;                       // produce the capability of each characteristic
    std::string capabilityPath;                    // --capability FILE
    capability::CapabilityTarget capabilityTarget; // --ppk-target, --by-lower-bound
    std::optional<char> delimiter;                 // --delimiter; else found from the header
    bool decimalComma = false;                     // --decimal-comma
    int decimals = 4;                              // --decimals
    std::string input;                             // FILE; empty or "-" for standard input
    std::size_t blockSize = 1 << 19;  // bytes read at a time (and so the size of a piece)
    bool quickLines = true;           // plain lines split without libcsv (off only in checks)
    std::size_t maxRecord = 64 << 20; // the longest header line or record, in bytes
    bool compareCmm = false;          // --compare-cmm: the cmm_agree column
    // With a fit, the rows of parts that are not contiguous gathered at a time (small only in
    // checks): pattern::StreamingEvaluation.
    std::uint64_t mostGathered = pattern::StreamingEvaluation::DefaultMostGathered;
    // The summary into BatchOutcome::summaryFile rather than BatchOutcome::summary: a million
    // parts' summary is not held in memory.
    bool summaryInFile = false;
};

// Exit statuses.
inline constexpr int AllPassed = 0;
inline constexpr int NotAllPassed = 1;
inline constexpr int CannotProcess = 2;

struct BatchStreams
{
    // Reads up to size bytes; 0 at the end, -1 on an error (then errorText says why).
    std::function<long(char *buffer, std::size_t size)> read;
    std::function<std::string()> readErrorText;
    // Writes all of data; false when it cannot.
    std::function<bool(std::string_view data)> write;
};

struct BatchOutcome
{
    int status = AllPassed;
    std::string error;   // with status 2: what went wrong, "line N: ..." when a line is to blame
    std::string summary; // the summary's text, when asked for and status is not 2
    // With BatchOptions::summaryInFile, the summary's text in a temporary file without a name
    // (gone when closed), read from its start.
    std::shared_ptr<std::FILE> summaryFile;
    std::string capability; // the capability file's text, likewise
    char delimiter = ',';   // the delimiter the input was read with
    // Not an error but advice on how to run (rows in error only because of decimal commas read
    // without --decimal-comma); empty when there is none.
    std::string advice;
};

// Where a run's work is done (pattern/Executor.h).
using pattern::Executor;
using pattern::InlineExecutor;

// Reads the CSV from streams.read, writes the output through streams.write; the pieces of the
// input are worked on by executor.
BatchOutcome run_table(const BatchOptions &options, const BatchStreams &streams,
                       Executor &executor);

} // namespace holvane::table
