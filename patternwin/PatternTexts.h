// SPDX-License-Identifier: MIT
#pragma once

#include "patternwin/PatternModel.h"
#include "plot/PlotPainter.h"

#include <QString>

// What the Pattern window says about one pattern of its sheet, in words: the summary line, the
// machinist's moves, a row's values; and the plot's content. The window and a report share
// them.
namespace holvane {

// A part by its serial, "(no serial)" for an empty one.
QString part_name(const QString &serial);

// "6 features: 5 pass, 1 fail, 0 size, 0 error; worst 3 at 142.0 %; FAIL; after the fit: worst
// 81.2 %, PASS", with "Pattern A (1 of 2): " in front when the sheet holds several patterns
// ("Pattern A, part SN7 (1 of 2): " with a serial column).
QString summary_text(const TPatternModel &model, int pattern);

// The moves that centre the pattern: with a fit, "Turn the pattern by ...° counter-clockwise
// about (..., ...), then move it by X ..., Y ..."; without one, for each feature the move that
// would centre it (-dX, -dY). X right, Y up.
QString moves_text(const TPatternModel &model, int pattern);

// A row's values on a few lines (the plot's hover text).
QString row_details(const TPatternModel &model, int row);

// The plot's content for one pattern (-1: nothing).
PlotContent plot_content(const TPatternModel &model, int pattern);

} // namespace holvane
