// SPDX-License-Identifier: MIT
#pragma once

#include "capability/Capability.h"
#include "pattern/BestFit.h"
#include "pattern/KeyIndex.h"
#include "pattern/PatternFit.h"
#include "pattern/Row.h"
#include "pattern/Summary.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The evaluation of a sheet after its rows: the rows grouped into patterns by their pattern
// and serial cells (one part's pattern; an empty serial is one part), each pattern fitted over its
// rows, every row's fitted values and final result, and each pattern's summary. The one place where
// both front ends do this: holvane-batch (table/) adds rows as they stream by, without a fit row by
// row and with one pattern by pattern, and the Pattern window evaluates again only the rows and
// patterns that changed, through the same calls.
namespace holvane::pattern {

// One row after its pattern's fit.
struct RowOutcome
{
    FittedRow fitted;               // empty without a fit
    Verdict final = Verdict::Error; // final_verdict()
    bool datum = false;             // the row is a datum row
};

class SheetEvaluation
{
public:
    // With keepSummaries false only the patterns' keys are kept, and the calls that sum rows up
    // (add_row, set_fit, add_finished) do nothing: the summaries are the caller's, or nobody's
    // (holvane-batch folds a million parts' summaries from a file without a fit, and keeps none
    // without --summary).
    SheetEvaluation(FitMode mode, std::optional<double> defaultMaxShift, bool keepSummaries = true);

    FitMode mode() const { return m_mode; }
    bool fitting() const { return m_mode != FitMode::None; }

    // The index of the pattern whose rows have these pattern and serial cells, read as keys
    // (capability::key_text: blanks around them are no part of them); a new pattern, numbered
    // after the others, at a key's first row: patterns are in order of first appearance. Its
    // summary holds the keys.
    std::size_t pattern_of(std::string_view key, std::string_view serial = {});
    std::size_t pattern_count() const { return m_index.size(); }
    // A pattern's pattern and serial keys.
    std::string_view pattern_key(std::size_t pattern) const;
    std::string_view serial_key(std::size_t pattern) const;

    // A row before the fit, in sheet order; id is its id cell, or its number when that is empty.
    void add_row(std::size_t pattern, Verdict verdict, std::optional<double> used,
                 std::string_view id, bool datum = false)
    {
        if (m_keepSummaries)
            m_summaries[pattern].add(verdict, used, id, datum);
    }
    void add_row(std::size_t pattern, const RowResult &row, std::string_view id)
    {
        if (m_keepSummaries)
            m_summaries[pattern].add(row, id);
    }

    // The fit of one pattern over its rows in sheet order (none without a fit mode), numbers
    // their row numbers for messages (fit_pattern). Safe to call for several patterns at once.
    PatternFit fit(std::span<const RowResult *const> rows,
                   std::span<const std::int64_t> numbers = {}) const;
    // The fit a pattern got (from fit(), or kept from an earlier evaluation of the same rows).
    void set_fit(std::size_t pattern, const PatternFit &fit);

    // A row after its pattern's fit. Safe to call from any thread.
    RowOutcome finish(const RowResult &row, const PatternFit &fit) const;
    // The row as one sample of its characteristic's capability: the final deviation and zone
    // (the fitted ones when a fit is on), the final result and the zone's definition.
    capability::CapabilitySample capability_sample(const RowResult &row,
                                                   const RowOutcome &outcome) const;
    // The row's outcome, in sheet order.
    void add_finished(std::size_t pattern, const RowOutcome &outcome);

    const PatternSummary &summary(std::size_t pattern) const { return m_summaries[pattern]; }
    const std::deque<PatternSummary> &summaries() const { return m_summaries; }

private:
    FitMode m_mode = FitMode::None;
    std::optional<double> m_defaultMaxShift; // --max-shift, or the window's Max shift
    bool m_keepSummaries = true;
    // A deque: a hundred thousand parts' summaries grow without a copy of them all.
    std::deque<PatternSummary> m_summaries;
    KeyIndex m_index;  // each pattern's key: the pattern's length, pattern, serial
    std::string m_key; // the key being looked up
};

} // namespace holvane::pattern
