// SPDX-License-Identifier: MIT
#pragma once

#include "compute/LimitNotation.h"

class QLineEdit;

// The window side of the computation: the routines that read and style the main window's
// limit boxes. TMainForm::calculate, error_message and error_result live beside them.
namespace holvane {

// set_color's codes: 1 gives the box MaxYDimStyle1 (red text), 2 MaxHoleDiaStyle1 (blue
// text), 3 the default look; any other code does nothing.
void set_color(int code, QLineEdit *box);

// Reads the limit pair of maxBox and minBox into max and min. A max box holding the plus/minus
// notation turns blue before its pieces are evaluated, and once both limits are stored its min
// box is emptied: that change runs the computation again, nested, which is harmless because
// the evaluator is idle by then and a notation pair never reads its min box. A plain max box
// gets the default look and leaves the min box as it is. Returns the form the max text had.
// Throws MCPARSER::FloatingPointOverflow.
LimitForm get_basic(QLineEdit *maxBox, QLineEdit *minBox, double &max, double &min);

} // namespace holvane
