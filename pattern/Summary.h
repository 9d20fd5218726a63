// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/PatternFit.h"
#include "pattern/Row.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The summary of one pattern, built row by row in input order.
namespace holvane::pattern {

struct PatternSummary
{
    std::string pattern;
    std::string serial; // the part's serial; empty without a serial column
    std::int64_t features = 0;
    std::int64_t pass = 0, fail = 0, size = 0, error = 0; // verdicts before the fit
    std::string worstId;                                  // the first row with the largest used
    std::optional<double> worstUsed;
    Verdict verdict = Verdict::Pass; // the worst verdict before the fit
    std::int64_t datums = 0;         // datum rows: in none of the counts above but verdict
    std::int64_t undecided = 0;      // controlled rows Undecided before the fit

    // With a fit.
    bool fitted = false;
    double fitX = 0, fitY = 0;          // t
    double fitRotation = 0;             // theta in degrees
    std::optional<double> fitWorstUsed; // the largest fit_used
    Verdict fitVerdict = Verdict::Pass; // the worst final result
    std::int64_t fitUndecided = 0;      // controlled rows whose final result is Undecided
    // Controlled rows by their final result.
    std::int64_t finalPass = 0, finalFail = 0, finalSize = 0, finalError = 0;
    std::optional<double> mobilityUsed; // the largest fit_used of a datum row

    // A row before the fit; id is its id cell, or its row number when that is empty.
    // A datum row counts only in verdict (and datums).
    void add(Verdict rowVerdict, std::optional<double> used, std::string_view id,
             bool datum = false);
    void add(const RowResult &row, std::string_view id)
    {
        add(row.verdict, row.used, id, row.is_datum());
    }

    void set_fit(const PatternFit &fit);
    // A row after the fit, with its final result.
    void add_fitted(const FittedRow &fitted, Verdict finalVerdict, bool datum = false);
};

} // namespace holvane::pattern
