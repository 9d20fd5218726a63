// SPDX-License-Identifier: MIT
#pragma once

#include "capability/Capability.h"
#include "pattern/PatternFit.h"
#include "pattern/PatternTable.h"
#include "pattern/Pipeline.h"
#include "pattern/Row.h"
#include "pattern/SheetEvaluation.h"
#include "pattern/Summary.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The evaluation of a sheet that is edited (the Pattern window's): rows in, their results, the
// patterns by (pattern, serial) with their fits and summaries, the parts and the capability
// samples out, through the rules of Pipeline.h and SheetEvaluation.h. Told which rows changed,
// it evaluates only those rows again, fits again only the patterns they touch (or all of them
// when the fit's settings change), and says what changed.
namespace holvane::pattern {

// One row of the sheet as it is read for its evaluation: its cells by the sheet's columns
// (views valid during the call), and whether it is blank (no results, no pattern; blank rows are
// not counted when rows are numbered).
struct SheetRowInput
{
    bool blank = true;
    std::span<const std::string_view> cells;
};

// A row after the evaluation.
struct SheetRowState
{
    bool blank = true;
    RowResult result;
    FittedRow fitted;
    Verdict final = Verdict::Error;
    int pattern = -1;        // its pattern (one part's), or -1 for a blank row
    std::int64_t number = 0; // among the rows that are not blank, from 1
    // Its pattern, serial and id cells as keys (capability::key_text).
    std::string patternKey, serialKey, idKey;
};

// The rows of one pattern and serial: one part's pattern.
struct SheetPattern
{
    std::string key, serial;
    std::vector<int> rows; // in sheet order
    PatternFit fit;
    PatternSummary summary;
};

// What an update changed.
struct SheetChanges
{
    std::vector<int> rows;     // the rows evaluated again, in order
    std::vector<int> refitted; // the patterns fitted again (their new indices)
    bool partsChanged = false; // the list of parts
};

class SheetPipeline
{
public:
    // Reads row i of the sheet into input (once per update for each row that changed).
    using RowReader = std::function<void(std::size_t row, SheetRowInput &input)>;

    // The sheet's columns: every row is read again.
    void set_columns(std::span<const std::string> names);
    const HeaderRoles &roles() const { return m_roles; }
    // The rules rows are read with: every row is read again.
    void set_row_options(const RowOptions &options);
    // The fit: every pattern is fitted again.
    void set_fit(FitMode mode, std::optional<double> maxShift);
    FitMode fit_mode() const { return m_mode; }
    bool fitting() const { return m_mode != FitMode::None; }

    // The sheet's rows: count new ones (all to be read), inserted, removed, or changed.
    void reset(std::size_t count);
    void insert_rows(std::size_t at, std::size_t count);
    void remove_rows(std::size_t at, std::size_t count);
    void mark_changed(std::size_t row);
    void mark_all_changed();

    // Brings every result up to date.
    SheetChanges update(const RowReader &read);

    std::size_t row_count() const { return m_rows.size(); }
    const SheetRowState &row(std::size_t row) const { return m_rows[row]; }
    // The row's id: its id cell, or its number (row_id); empty for a blank row.
    std::string id(std::size_t row) const;
    const std::vector<SheetPattern> &patterns() const { return m_patterns; }
    // The serials of the rows that are not blank, in order of first appearance (one, empty,
    // without a serial column).
    const std::vector<std::string> &parts() const { return m_parts; }
    // How many patterns the last update fitted.
    int last_refits() const { return m_lastRefits; }

    // The capability of the last update's results, worked out when first asked for after it:
    // each characteristic's samples (Pipeline.h), and each row's characteristic (-1 for none)
    // and sample.
    struct Capability
    {
        CapabilitySamples samples;
        std::vector<int> characteristicOf;
        std::vector<capability::CapabilitySample> sampleOf;
    };
    const Capability &capability() const;

private:
    void readRow(std::size_t i, const RowReader &read);

    HeaderRoles m_roles;
    RowOptions m_options{.decimalComma = true};
    FitMode m_mode = FitMode::None;
    std::optional<double> m_maxShift;
    bool m_fitChanged = true;
    std::vector<SheetRowState> m_rows;
    std::vector<char> m_dirty;
    std::vector<SheetPattern> m_patterns;
    std::vector<std::string> m_parts;
    int m_lastRefits = 0;
    mutable std::optional<Capability> m_capability;
};

} // namespace holvane::pattern
