// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace holvane {

// Lines of plain text as a tooltip that wraps within the screen: rich text, one paragraph a
// line, a long line wrapped no wider than about 70 characters of the tooltip font nor than 90 %
// of the screen the widget is on. (A plain-text tooltip is
// as wide as its longest line, wider than a small or scaled screen.)
QString wrapped_tooltip(const QStringList &lines, const QWidget *over);

// The plain text of such a tooltip, one line a paragraph.
QString tooltip_plain_text(const QString &tooltip);

} // namespace holvane
