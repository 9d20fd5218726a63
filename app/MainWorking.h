// SPDX-License-Identifier: MIT
#pragma once

#include "compute/Working.h"

#include <QStringView>

class TMainForm;

namespace holvane {

// The working of a run on the window's boxes as they are now (explain_run on current_inputs()).
RunExplanation explain_window(const TMainForm &form, QStringView decimalPoint);

// The six value labels (the three basics, the true position, the bonus and the true position at
// MMC) explain themselves in their tooltips. The working is worked out when a tooltip is asked
// for, from the boxes as they are then, so typing pays nothing for it. The labels take the
// mouse's hover for that (the design's labels let the mouse through to what lies below). Called
// once, when the window is built.
void prepare_working_labels(TMainForm &form, QStringView decimalPoint);

// Gives each value label its working as its tooltip, wrapped within the screen
// (widgets/WrappedTip.h). Texts and styles stay.
void show_working(TMainForm &form, const Working &working, QStringView decimalPoint);

} // namespace holvane
