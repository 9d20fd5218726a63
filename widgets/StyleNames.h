// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

class QWidget;

// A control's look is chosen by its "styleName" property, which the window's style sheet
// selects on. Setting the property is cheap; re-polishing the widget so that the sheet takes
// the new name into account is not. So the name is set at once, and the widget is re-polished
// later by apply_style_names(), once, and only if its name then differs from the one it was
// last polished with: a run that sets a box's style twice (default, then red) or sets the
// same name again costs no polish. A widget's first name is the one it was designed with (its
// "styleName" property when it is first given a name here); only these functions change it.
namespace holvane {

void set_style_name(QWidget *widget, QStringView name);

// Re-polishes the widgets whose style name changed since they were last polished.
void apply_style_names();

} // namespace holvane
