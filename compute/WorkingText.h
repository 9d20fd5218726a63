// SPDX-License-Identifier: MIT
#pragma once

#include "compute/Working.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// The working of a run in words, one sentence per step, values as the labels show them: four
// decimals and the locale's decimal point (strnum), e.g.
//   "Basic Y = (1.0050 + 0.9950) / 2 = 1.0000"
//   "Deviation Y = actual - basic = 1.0030 - 1.0000 = 0.0030"
//   "True position = 2 x sqrt(0.0030² + 0.0040²) = 0.0100 (diameter zone)"
//   "0.0100 ≤ 0.0140: in tolerance"
namespace holvane {

// One step as a sentence.
QString working_step_text(const WorkingStep &step, QStringView decimalPoint);

// Every step, one sentence each.
QStringList working_lines(const WorkingSteps &steps, QStringView decimalPoint);

// The sentences one per line: a label's tooltip.
QString working_tooltip(const WorkingSteps &steps, QStringView decimalPoint);

// "IN TOLERANCE", "OUT OF TOLERANCE", "OUT OF TOLERANCE (size)" or "NO RESULT".
QString verdict_text(Verdict verdict);

// How a pair is named in a sentence: "hole diameter", "Y" or "X".
QString pair_name(PairKind pair);

} // namespace holvane
