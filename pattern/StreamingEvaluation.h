// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/Executor.h"
#include "pattern/PatternFit.h"
#include "pattern/Row.h"
#include "pattern/SheetEvaluation.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

// The evaluation of a sheet that streams by once, as holvane-batch reads it: rows in, in input
// order, each part fitted once all its rows are in, and then the rows out in input order. A part
// is final only when the input has ended (parts need not be contiguous), so the caller puts its
// input aside (a TemporaryFile) and reads it again; what is kept in memory does not grow with
// the file:
// - While the input is read, a part whose rows come one after the other (as CMMs write them) is
//   fitted as soon as another part's row comes, from the rows of that one run, and its rows go.
//   Should the part come again later, that fit is dropped. Once many parts have come again
//   (a shuffled file), parts are no longer fitted early.
// - Every part not fitted so is fitted from the rows read again: its rows are gathered and the
//   part fitted at its last row. The parts that came back more than once are gathered a few
//   hundred thousand rows' worth at a time, in as many readings as that takes; the others cost
//   one part's rows at a time.
// - Then the rows are read once more and each is finished with its part's fit.
// The rules are all SheetEvaluation's and the rows' own; this only decides when to apply them.

namespace holvane::pattern {

class StreamingEvaluation
{
public:
    // sheet: the patterns (pattern_of), the fit mode, the summaries (set_fit); the fits run on
    // executor. mostGathered: the rows of parts that came back gathered in one reading (each
    // kept as its RowResult; by default as many as 32 MiB hold).
    explicit StreamingEvaluation(SheetEvaluation &sheet, Executor &executor,
                                 std::uint64_t mostGathered = DefaultMostGathered);

    static constexpr std::uint64_t DefaultMostGathered =
        (std::uint64_t(32) << 20) / sizeof(RowResult);
    ~StreamingEvaluation();
    StreamingEvaluation(const StreamingEvaluation &) = delete;
    StreamingEvaluation &operator=(const StreamingEvaluation &) = delete;

    // The first reading, every row in input order: its pattern (SheetEvaluation::pattern_of),
    // the row as evaluated and its number (the first data row is 1).
    void add(std::size_t pattern, RowResult &&row, std::int64_t number);
    // After the last row: fits what was read whole.
    void input_ended();

    // The readings that gather the rows of the parts not fitted yet (0 when there are none).
    std::size_t gather_passes() const { return m_passes; }
    // Whether the reading takes the pattern's rows; from any thread during the reading.
    bool gathers(std::size_t pass, std::size_t pattern) const { return m_passOf[pattern] == pass; }
    // A row the reading takes, in input order.
    void gather(std::size_t pattern, RowResult &&row, std::int64_t number);
    // After the reading's last row: waits for its fits.
    void pass_ended();

    // Then: the fit of a part, for its rows; from any thread.
    const PatternFit &fit(std::size_t pattern) const { return m_fits[pattern]; }

private:
    enum class Part : std::uint8_t { Open, Closed, Scattered };
    struct Job;
    struct Gathering
    {
        std::vector<RowResult> rows;
        std::vector<std::int64_t> numbers;
    };

    bool track(std::size_t pattern);
    void closeRun();
    void queue(std::size_t pattern, std::vector<RowResult> &&rows,
               std::vector<std::int64_t> &&numbers, bool final);
    void submit();
    void harvest(bool all);

    SheetEvaluation &m_sheet;
    Executor &m_executor;
    bool m_fitting = false;
    std::uint64_t m_mostGathered = DefaultMostGathered;

    // Each pattern's state, rows and fit.
    std::vector<Part> m_parts;
    std::vector<std::uint32_t> m_rows;
    std::deque<PatternFit> m_fits; // grows without a copy of them all
    std::vector<char> m_fitted;
    std::size_t m_scattered = 0; // parts that came back
    bool m_early = true;         // parts are fitted as their run ends

    // The run being read: its pattern and, while it may be fitted early, its rows.
    std::size_t m_current = SIZE_MAX;
    bool m_keepRun = false;
    std::vector<RowResult> m_runRows;
    std::vector<std::int64_t> m_runNumbers;

    std::unique_ptr<Job> m_job; // being filled
    std::deque<std::unique_ptr<Job>> m_inFlight;

    std::vector<std::uint32_t> m_passOf; // a part's gathering reading, or none
    std::size_t m_passes = 0;
    std::unordered_map<std::size_t, Gathering> m_gathering;
};

} // namespace holvane::pattern
