// SPDX-License-Identifier: MIT
#pragma once

#include "patternwin/model/PatternModel.h"
#include "plot/CapabilityPlot.h"

#include <QString>
#include <QStringList>

#include <string_view>

// The capability of each characteristic of the Pattern window's sheet in words and pictures:
// the table's cells (the columns of holvane-batch --capability), the plots' content, the
// characteristic a report shows, the method. The Capability view and a report share them.
namespace holvane {

// The columns of holvane-batch --capability in the order the view and a report show them: the
// verdict first (feature, parts, out, Ppk, its lower bound, ppm, capable), then the rest.
int capability_column_count();
// A column's name in the capability file ("ppk_lower").
QString capability_column_name(int column);
// A column's title ("Lower bound").
QString capability_column_title(int column);
// The column of a file name ("ppk"), or -1.
int capability_column_named(std::string_view name);
// What a column holds, in a sentence with its file name.
QString capability_column_hint(int column);
// A characteristic's cell as the table shows it: lengths as the sheet shows them, ppm with one
// decimal, ppk, its bound and pp with two ("> 12" beyond), the verdict against the sheet's
// target; empty where holvane-batch leaves it empty.
QString capability_cell(const TPatternModel &model, int characteristic, int column);
// A characteristic's verdict against the sheet's target (TPatternModel::capabilityTarget).
capability::CapabilityVerdict capability_verdict_of(const TPatternModel &model, int characteristic);
QString capability_verdict_text(capability::CapabilityVerdict verdict);
// For a characteristic whose deviations are not normal, the sentence that says so; else empty.
QString capability_model_note(const TPatternModel &model, int characteristic);
// Whether a column holds numbers (set right).
bool capability_numeric_column(int column);

// The plots' content for a characteristic (-1: nothing).
CapabilityPlotContent capability_plot_content(const TPatternModel &model, int characteristic);

// The characteristic with the most parts per million outside, or failing that the lowest ppk;
// -1 when none has them.
int worst_characteristic(const TPatternModel &model);

// "Pattern A, H1" or "H1".
QString characteristic_name(const TPatternModel &model, int characteristic);

// How the capability is computed, in one paragraph of plain words.
QString capability_method_text();

} // namespace holvane
