// SPDX-License-Identifier: MIT
#include "pattern/SheetEvaluation.h"

#include <cmath>
#include <limits>
#include <utility>

namespace holvane::pattern {

// Groups rows under numbered patterns, fits a pattern's rows, and turns a row and its fit into a
// final verdict, a capability sample and a summary entry. pattern_of comes first, since the number
// it returns indexes the summaries that add_row, set_fit and add_finished write to. After that the
// path runs from fit to set_fit and finish, whose outcome feeds add_finished and
// capability_sample. The mode and default shift are set here and not changed later. Without a fit
// mode, set_fit and add_finished do nothing.
SheetEvaluation::SheetEvaluation(FitMode mode, std::optional<double> defaultMaxShift,
                                 bool keepSummaries)
    : m_mode(mode)
    , m_defaultMaxShift(defaultMaxShift)
    , m_keepSummaries(keepSummaries)
{}

std::size_t SheetEvaluation::pattern_of(std::string_view key, std::string_view serial)
{
    key = capability::key_text(key);
    serial = capability::key_text(serial);
    // The pattern's length first (7 bits a byte), so that no two (pattern, serial) pairs give
    // the same key.
    m_key.clear();
    // Low seven bits go first, with the high bit set while more bytes follow: a length of 300 is
    // written as 0xAC 0x02.
    for (std::size_t length = key.size();; length >>= 7) {
        m_key.push_back(static_cast<char>((length & 0x7f) | (length > 0x7f ? 0x80 : 0)));
        if (length <= 0x7f)
            break;
    }
    m_key.append(key);
    m_key.append(serial);
    const std::size_t number = m_index.find_or_add(m_key);
    // A number equal to the count of summaries means the key is new, so summaries and index stay
    // in step.
    if (m_keepSummaries && number == m_summaries.size()) {
        m_summaries.emplace_back();
        m_summaries.back().pattern.assign(key);
        m_summaries.back().serial.assign(serial);
    }
    return number;
}

namespace {

// A pattern's key split into its pattern and serial.
std::pair<std::string_view, std::string_view> splitKey(std::string_view key)
{
    std::size_t length = 0, at = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(key[at++]);
        // Reverses pattern_of's bytes: 0xAC 0x02 gives 44 + (2 << 7) = 300.
        length |= std::size_t(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
    }
    return {key.substr(at, length), key.substr(at + length)};
}

} // namespace

std::string_view SheetEvaluation::pattern_key(std::size_t pattern) const
{
    return splitKey(m_index.text(pattern)).first;
}

std::string_view SheetEvaluation::serial_key(std::size_t pattern) const
{
    return splitKey(m_index.text(pattern)).second;
}

PatternFit SheetEvaluation::fit(std::span<const RowResult *const> rows,
                                std::span<const std::int64_t> numbers) const
{
    return fit_pattern(rows, m_mode, m_defaultMaxShift, numbers);
}

void SheetEvaluation::set_fit(std::size_t pattern, const PatternFit &fit)
{
    if (fitting() && m_keepSummaries)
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

capability::CapabilitySample SheetEvaluation::capability_sample(const RowResult &row,
                                                                const RowOutcome &outcome) const
{
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    capability::CapabilitySample sample;
    sample.error = outcome.final == Verdict::Error;
    // An undecided row counts as out, because it was not shown to conform.
    sample.out = outcome.final == Verdict::Fail || outcome.final == Verdict::Size ||
                 outcome.final == Verdict::Undecided;
    if (fitting()) {
        // Without a valid fit the sample keeps its default values; the unfitted deviations are not
        // put in their place.
        if (outcome.fitted.valid) {
            sample.dx = outcome.fitted.dx;
            sample.dy = outcome.fitted.dy;
            sample.position = outcome.fitted.position;
            // The allowed zone is a diameter, as position is twice the deviation's length: 0.1120
            // allowed gives a radius of 0.0560.
            sample.zone_radius = outcome.fitted.allowed / 2;
        }
    } else {
        sample.dx = row.dx;
        sample.dy = row.dy;
        sample.position = row.position;
        sample.zone_radius = row.allowed / 2;
    }
    sample.zone.tolerance = row.tolerance;
    // NaN stands for a value the row does not give, since 0 could be read as a real one.
    sample.zone.fit_tolerance = row.ownFitTolerance ? row.fitTolerance : none;
    sample.zone.size_min = row.sizeMin.value_or(none);
    sample.zone.size_max = row.sizeMax.value_or(none);
    sample.zone.modifier = static_cast<int>(row.modifier);
    return sample;
}

void SheetEvaluation::add_finished(std::size_t pattern, const RowOutcome &outcome)
{
    if (fitting() && m_keepSummaries)
        m_summaries[pattern].add_fitted(outcome.fitted, outcome.final, outcome.datum);
}

} // namespace holvane::pattern
