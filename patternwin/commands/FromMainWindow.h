// SPDX-License-Identifier: MIT
#pragma once

#include "compute/CalculateRun.h"
#include "patternwin/model/PatternModel.h"

// "From main window": the main window's current hole as one row of the sheet.
//   - Tolerance, Size max, Size min and Size: the boxes' texts as typed; the tolerance doubled
//     when the main window is in radial mode (the sheet's tolerance is a diameter).
//   - Modifier MMC or RFS from the MMC check box; Feature hole.
//   - X and Y: the basic values of the main window's limit pairs as nominal and its actual
//     boxes as measured; an axis without its pair (the short-cut method) has nominal 0 and
//     the deviation as measured.
// The row then follows the sheet's rules, which are stricter than the main window's (the size
// check, the bonus clamped to the size tolerance, MMC needing both limits, an unreadable box
// an error rather than 0). Where the row's verdict or values differ from the main window's,
// the row's note says why.
namespace holvane {

SheetRow row_from_main_window(const CalculateInputs &inputs, int columns);

} // namespace holvane
