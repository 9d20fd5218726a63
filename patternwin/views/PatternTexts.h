// SPDX-License-Identifier: MIT
#pragma once

#include "patternwin/model/PatternModel.h"
#include "plot/PlotPainter.h"

#include <QString>

// What the Pattern window says about one pattern of its sheet, in words: the summary line, the
// machinist's moves, a row's values; and the plot's content. The window and a report share
// them.
namespace holvane {

// A part by its serial, "(no serial)" for an empty one.
QString part_name(const QString &serial);

// "6 features: 5 pass, 1 fail, 0 size, 0 error; worst 3 at 142.0 %; FAIL", with the
// pattern_heading and ": " in front when the sheet holds several patterns. With a fit each
// count says what it counts: "6 features, as measured: ...; worst 3 at 142.0 %; after the
// translate-and-rotate fit: worst 81.2 %; final: 6 pass, ...; result PASS" (a composite
// frame's "upper segment as measured" and "lower segment after the ... fit").
QString summary_text(const TPatternModel &model, int pattern);

// Which pattern of the sheet a summary is about, saying what each number counts: "Pattern A
// (1 of 2 patterns)", with a serial column "Part 89 (1 of 3 parts), pattern A|B|C (1 of the
// part's 2 patterns)"; empty for a sheet of one pattern.
QString pattern_heading(const TPatternModel &model, int pattern);

// The final results over every row of the sheet, every part and pattern: "Whole file, 30
// parts, 60 rows: 55 PASS, 3 FAIL, 1 SIZE, 1 ERROR, 0 UNDECIDED (final results)".
QString file_total_text(const TPatternModel &model);

// The fit's name in words: "none", "translate", "translate and rotate", "datum shift".
QString fit_name(pattern::FitMode mode);

// What the sheet's final results are based on, in words: "as measured, each feature in its own
// zone", or "after a translate-and-rotate fit (...), as a composite frame's lower segment
// allows", and what else a row must pass.
QString result_basis_text(const TPatternModel &model);

// The moves that centre the pattern: with a fit, "Turn the pattern by ...° counter-clockwise
// about (..., ...), then move it by X ..., Y ...", the worst feature after it, and the rows in
// error or out of size by name; without one, for each feature the move that
// would centre it (-dX, -dY). X right, Y up.
QString moves_text(const TPatternModel &model, int pattern);

// The decision rule the sheet is judged by: "Decision rule: guarded acceptance (ISO 14253-1),
// U = 0.02, expanded uncertainty (k = 2)".
QString decision_rule_text(const TPatternModel &model);

// What a datum fit made of a pattern: "The datum features let the pattern move by X ..., Y ...
// and turn by ...°; datum B uses 100.0 % of its mobility, datum C 70.9 %.", or why it could not
// be made; empty for a pattern without the datum fit.
QString datum_shift_text(const TPatternModel &model, int pattern);

// The sentence that the datum shift is no bonus.
QString not_bonus_text();

// A row's values on a few lines (the plot's hover text).
QString row_details(const TPatternModel &model, int row);

// The plot's content for one pattern (-1: nothing).
PlotContent plot_content(const TPatternModel &model, int pattern);

} // namespace holvane
