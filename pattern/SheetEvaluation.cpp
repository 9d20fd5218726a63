// SPDX-License-Identifier: MIT
#include "pattern/SheetEvaluation.h"

namespace holvane::pattern {

SheetEvaluation::SheetEvaluation(FitMode mode, std::optional<double> defaultMaxShift)
    : m_mode(mode)
    , m_defaultMaxShift(defaultMaxShift)
{}

std::size_t SheetEvaluation::pattern_of(std::string_view key)
{
    const auto found = m_index.find(key);
    if (found != m_index.end())
        return found->second;
    m_index.emplace(std::string(key), m_summaries.size());
    m_summaries.emplace_back();
    m_summaries.back().pattern.assign(key);
    return m_summaries.size() - 1;
}

PatternFit SheetEvaluation::fit(std::span<const RowResult *const> rows) const
{
    return fit_pattern(rows, m_mode, m_defaultMaxShift);
}

void SheetEvaluation::set_fit(std::size_t pattern, const PatternFit &fit)
{
    if (fitting())
        m_summaries[pattern].set_fit(fit);
}

RowOutcome SheetEvaluation::finish(const RowResult &row, const PatternFit &fit) const
{
    RowOutcome outcome;
    outcome.datum = row.is_datum();
    if (fitting()) {
        outcome.fitted = fitted_row(row, fit);
        outcome.final = final_verdict(row, &outcome.fitted);
    } else {
        outcome.final = final_verdict(row, nullptr);
    }
    return outcome;
}

void SheetEvaluation::add_finished(std::size_t pattern, const RowOutcome &outcome)
{
    if (fitting())
        m_summaries[pattern].add_fitted(outcome.fitted, outcome.final, outcome.datum);
}

} // namespace holvane::pattern
