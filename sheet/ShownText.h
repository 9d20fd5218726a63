// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace holvane {

// A cell's text where the Pattern window or its report shows it in a label, a pane, the plot
// or a table: whole up to `most` characters, else cut to that many with an ellipsis at the end,
// so that a long ID or pattern name (a file may hold one of megabytes) neither stretches a
// label past the screen nor stalls the text layout. The cell keeps its whole text.
QString shown_text(const QString &text, qsizetype most = 40);

} // namespace holvane
