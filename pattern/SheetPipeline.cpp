// SPDX-License-Identifier: MIT
#include "pattern/SheetPipeline.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace holvane::pattern {

namespace {

// A pattern's pattern and serial keys as one text (the pattern's length first, so that no two
// pairs give the same text).
std::string partKey(std::string_view pattern, std::string_view serial)
{
    // The colon ends the digits, so ("1", "23") gives "1:123" and ("12", "3") gives "2:123".
    std::string key = std::to_string(pattern.size());
    key.push_back(':');
    key.append(pattern);
    key.append(serial);
    return key;
}

} // namespace

void SheetPipeline::set_columns(std::span<const std::string> names)
{
    m_roles = read_header_roles(names);
    mark_all_changed();
}

void SheetPipeline::set_row_options(const RowOptions &options)
{
    m_options = options;
    mark_all_changed();
}

void SheetPipeline::set_fit(FitMode mode, std::optional<double> maxShift)
{
    m_mode = mode;
    m_maxShift = maxShift;
    // The rows' own results do not depend on the fit, so no row is marked; the flag alone stops
    // update from reusing earlier fits.
    m_fitChanged = true;
}

void SheetPipeline::reset(std::size_t count)
{
    m_rows.assign(count, SheetRowState{});
    // With all rows marked and no earlier pattern left to match, the next update reads and fits
    // everything. m_parts stays, so that partsChanged still compares with the list of the last
    // update.
    m_dirty.assign(count, 1);
    m_patterns.clear();
    m_capability.reset();
}

void SheetPipeline::insert_rows(std::size_t at, std::size_t count)
{
    // Rows from at onwards move along with their results and marks, so they are not read again.
    // Their indices do change, so update fits their patterns again. m_rows and m_dirty must keep
    // the same length and order.
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(at), count, SheetRowState{});
    m_dirty.insert(m_dirty.begin() + std::ptrdiff_t(at), count, 1);
}

void SheetPipeline::remove_rows(std::size_t at, std::size_t count)
{
    // Removes the half-open range [at, at + count), which must lie within the sheet.
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(at), m_rows.begin() + std::ptrdiff_t(at + count));
    m_dirty.erase(m_dirty.begin() + std::ptrdiff_t(at),
                  m_dirty.begin() + std::ptrdiff_t(at + count));
}

void SheetPipeline::mark_changed(std::size_t row)
{
    m_dirty[row] = 1;
}

void SheetPipeline::mark_all_changed()
{
    std::fill(m_dirty.begin(), m_dirty.end(), 1);
    // The rows' reading changes their results, not the fits of rows that read the same; the
    // patterns are fitted again where a row changed.
}

std::string SheetPipeline::id(std::size_t row) const
{
    const SheetRowState &state = m_rows[row];
    if (state.blank)
        return {};
    std::string scratch;
    return std::string(row_id(state.idKey, state.number, scratch));
}

void SheetPipeline::readRow(std::size_t i, const RowReader &read)
{
    SheetRowInput input;
    read(i, input);
    SheetRowState &state = m_rows[i];
    state.blank = input.blank;
    // A row that has turned blank must drop its earlier results and keys, as row() still hands out
    // its state.
    if (state.blank) {
        state.result = RowResult{};
        state.fitted = FittedRow{};
        state.final = Verdict::Error;
        state.patternKey.clear();
        state.serialKey.clear();
        state.idKey.clear();
        return;
    }
    const std::span<const std::string_view> cells = input.cells;
    state.result =
        evaluate_record(rule_cells(m_roles, cells), m_options, reader_error_cell(m_roles, cells));
    // A column that is absent (-1) or lies beyond the end of a short row reads as an empty cell.
    // The key is copied because the cells are views that end with the read.
    const auto key = [&](int column) {
        return std::string(capability::key_text(column >= 0 && std::size_t(column) < cells.size()
                                                    ? cells[std::size_t(column)]
                                                    : std::string_view()));
    };
    state.patternKey = key(m_roles.of(Column::Pattern));
    state.serialKey = key(m_roles.serial);
    state.idKey = key(m_roles.of(Column::Id));
}

// Works in passes: read the marked rows and number all of them, group them into new patterns, then
// fit or reuse each pattern and finish its rows, and last compare the parts. The earlier patterns
// and the marks are needed until the fits are settled, so both are replaced only after that loop.
SheetChanges SheetPipeline::update(const RowReader &read)
{
    SheetChanges changes;
    std::int64_t number = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_dirty[i]) {
            readRow(i, read);
            changes.rows.push_back(int(i));
        }
        SheetRowState &state = m_rows[i];
        // Numbered afresh for every row, as one row turning blank shifts all later numbers:
        // filled, blank, filled gives 1, 0, 2.
        state.number = state.blank ? 0 : ++number;
        state.pattern = -1;
    }

    // The rows grouped into patterns, fitted, finished and summed up.
    SheetEvaluation sheet(m_mode, m_maxShift);
    std::vector<SheetPattern> next;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        SheetRowState &state = m_rows[i];
        if (state.blank)
            continue;
        const std::size_t found = sheet.pattern_of(state.patternKey, state.serialKey);
        // The new SheetEvaluation and next both start empty and grow together, so a number equal
        // to next.size() means a pattern seen for the first time.
        if (found == next.size()) {
            next.emplace_back();
            next.back().key = state.patternKey;
            next.back().serial = state.serialKey;
        }
        next[found].rows.push_back(int(i));
        state.pattern = int(found);
    }

    // Looks patterns up by key, not index, because an edit can change their order. The pointers
    // lead into m_patterns, which must not change before next replaces it.
    std::unordered_map<std::string, const SheetPattern *> previous;
    for (const SheetPattern &old : m_patterns)
        previous.emplace(partKey(old.key, old.serial), &old);
    m_lastRefits = 0;
    std::string scratch;
    for (std::size_t index = 0; index < next.size(); ++index) {
        SheetPattern &p = next[index];
        const auto found = previous.find(partKey(p.key, p.serial));
        const SheetPattern *old = found == previous.end() ? nullptr : found->second;
        // A fit is kept only if the settings are unchanged, the pattern has the same row indices
        // as before and none of those rows was read again. A row that left the pattern shows up as
        // a different list, one edited in place through its mark.
        bool reuse = !m_fitChanged && old && old->rows == p.rows;
        for (std::size_t k = 0; reuse && k < p.rows.size(); ++k)
            reuse = !m_dirty[std::size_t(p.rows[k])];
        if (reuse) {
            p.fit = old->fit;
        } else {
            std::vector<const RowResult *> members;
            std::vector<std::int64_t> numbers;
            members.reserve(p.rows.size());
            numbers.reserve(p.rows.size());
            for (const int row : p.rows) {
                // Points into m_rows, which must not be resized while the fit runs.
                members.push_back(&m_rows[std::size_t(row)].result);
                numbers.push_back(m_rows[std::size_t(row)].number);
            }
            p.fit = sheet.fit(members, numbers);
            // Listed even when no fit mode is set, whereas m_lastRefits counts only real fits.
            changes.refitted.push_back(int(index));
            if (fitting())
                ++m_lastRefits;
        }
        sheet.set_fit(index, p.fit);
        for (const int row : p.rows) {
            SheetRowState &state = m_rows[std::size_t(row)];
            if (!reuse || m_dirty[std::size_t(row)]) {
                const RowOutcome outcome = sheet.finish(state.result, p.fit);
                if (fitting())
                    state.fitted = outcome.fitted;
                state.final = outcome.final;
            }
            // The SheetEvaluation is new in each update, so the summary is built from all rows,
            // also where the fit was reused and the rows kept their outcomes.
            sheet.add_row(index, state.result, row_id(state.idKey, state.number, scratch));
            sheet.add_finished(index, {state.fitted, state.final, state.result.is_datum()});
        }
        // Copied, because the summaries end with the local SheetEvaluation.
        p.summary = sheet.summary(index);
    }
    m_patterns = std::move(next);
    m_fitChanged = false;
    // Cleared only now, as the reuse test above reads the marks; if read throws, they stay set and
    // the next update reads those rows again.
    std::fill(m_dirty.begin(), m_dirty.end(), 0);

    std::vector<std::string> parts;
    const bool serials = m_roles.serial >= 0;
    for (const SheetRowState &state : m_rows) {
        if (state.blank)
            continue;
        // A linear search keeps the serials in order of first appearance, which the comparison
        // with m_parts depends on.
        if (std::find(parts.begin(), parts.end(), state.serialKey) == parts.end())
            parts.push_back(state.serialKey);
        if (!serials)
            break; // one part: the empty serial
    }
    changes.partsChanged = parts != m_parts;
    m_parts = std::move(parts);
    // The samples were taken from the earlier results, so capability() must build them again.
    m_capability.reset();
    return changes;
}

const SheetPipeline::Capability &SheetPipeline::capability() const
{
    // Kept until the next update or reset, which also ends the life of the returned reference.
    if (m_capability)
        return *m_capability;
    Capability &c = m_capability.emplace();
    // Both lists have one entry per sheet row, so a row's index works directly; rows skipped below
    // keep -1 and a default sample.
    c.characteristicOf.assign(m_rows.size(), -1);
    c.sampleOf.resize(m_rows.size());
    // A sample's final deviation and zone depend on the fit mode alone.
    const SheetEvaluation sheet(m_mode, m_maxShift);
    std::string scratch;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const SheetRowState &state = m_rows[i];
        if (state.blank || !is_characteristic(state.result))
            continue;
        // Rebuilt from the stored state, so that no row is fitted or judged a second time.
        const RowOutcome outcome{state.fitted, state.final, state.result.is_datum()};
        c.sampleOf[i] = sheet.capability_sample(state.result, outcome);
        c.characteristicOf[i] =
            int(c.samples.add(std::size_t(state.pattern), state.patternKey, state.serialKey,
                              row_id(state.idKey, state.number, scratch), c.sampleOf[i]));
    }
    return *m_capability;
}

} // namespace holvane::pattern
