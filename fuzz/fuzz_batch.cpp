// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to holvane-batch's work as its CSV input: the CSV reader, the header
// rules, every row rule and, for some inputs, the fit. The first byte chooses the options (fit,
// decimal comma, delimiter, summary); the rest is the input. Whatever the bytes:
//   - the status is 0, 1 or 2, and 2 comes with a message;
//   - the output does not depend on how the input arrives (whole, or a few bytes at a time),
//     nor on whether lines without quotes are split by the quick path or by libcsv;
//   - an output that was produced reads back to itself: fed in again with the same options it
//     gives the same output and status.
#include "batch/BatchRun.h"
#include "table/MemoryStreams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace holvane::batch;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Result
{
    BatchOutcome outcome;
    std::string out;
};

Result run(std::string_view input, const BatchOptions &options, std::size_t readSize)
{
    Result result;
    result.outcome = run_batch(options, memory_streams(input, result.out, readSize));
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);

    BatchOptions options;
    options.jobs = 1;
    options.fit = static_cast<holvane::pattern::FitMode>(choice % 3);
    options.decimalComma = (choice & 0x04) != 0;
    options.summary = (choice & 0x08) != 0;
    if (choice & 0x10)
        options.delimiter = (choice & 0x20) ? ';' : '\t';
    if (choice & 0x40)
        options.maxShift = 0.01;
    options.decimals = (choice & 0x80) ? 0 : 4;
    options.blockSize = 4096;

    const Result whole = run(input, options, 4096);
    const int status = whole.outcome.status;
    check(status == AllPassed || status == NotAllPassed || status == CannotProcess);
    check((status == CannotProcess) == !whole.outcome.error.empty());

    // In pieces of 3 bytes, the reader's buffer cut anywhere, and every line read by libcsv.
    BatchOptions small = options;
    small.blockSize = 3;
    small.quickLines = false;
    const Result pieces = run(input, small, 3);
    check(pieces.outcome.status == status);
    check(pieces.out == whole.out);
    check(pieces.outcome.summary == whole.outcome.summary);
    check(pieces.outcome.error == whole.outcome.error);

    if (status != CannotProcess) {
        BatchOptions again = options;
        again.delimiter = whole.outcome.delimiter;
        const Result back = run(whole.out, again, 4096);
        check(back.outcome.status == status);
        check(back.out == whole.out);
    }
    return 0;
}
