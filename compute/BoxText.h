// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

namespace holvane {

// What an input box keeps of a text put into it (pasted, dropped or set): everything before the
// first CR, LF or tab, so that a row pasted from a spreadsheet gives its first cell and never two
// cells run together, with every other control character dropped. A box never holds a control
// character: the evaluator would read the whole text as 0, and a line break would carry into the
// data file.
QString clean_box_text(QStringView inserted);

// True when text holds a control character (Unicode category Cc).
bool has_control_character(QStringView text);

} // namespace holvane
