// SPDX-License-Identifier: MIT
#include "widgets/WrappedTip.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace holvane {

// Measures the unwrapped lines in the tooltip font to choose a table width, then escapes each line
// into its own paragraph.
QString wrapped_tooltip(const QStringList &lines, const QWidget *over)
{
    if (lines.isEmpty())
        return {};
    const QScreen *screen =
        over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    const qreal screenWidth = screen ? screen->availableGeometry().width() : 800;
    const QFontMetricsF metrics(QToolTip::font());
    qreal longest = 0;
    for (const QString &line : lines)
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // With characters 6 wide, a font 14 high and a screen of 1000, the limit is min(420, 886) =
    // 420; a screen of 300 gives 256. The floor of 20 characters, here 120, wins even over the
    // screen's share.
    const qreal limit = std::max<qreal>(
        metrics.averageCharWidth() * 20,
        std::min(metrics.averageCharWidth() * 70, screenWidth * 0.9 - metrics.height()));
    // One character of slack keeps the longest line from wrapping when it fits the limit.
    const int width = int(std::ceil(std::min(longest + metrics.averageCharWidth(), limit)));
    // A table of that width holds the paragraphs: Qt's rich text wraps within it.
    QString html = QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\">"
                                  "<tr><td>")
                       .arg(width);
    for (const QString &line : lines)
        html += QStringLiteral("<p style=\"margin:0\">") + line.toHtmlEscaped() +
                QStringLiteral("</p>");
    return html + QStringLiteral("</td></tr></table>");
}

QString tooltip_plain_text(const QString &tooltip)
{
    QTextDocument document;
    // Parsing the rich text also undoes the escaping done in wrapped_tooltip.
    document.setHtml(tooltip);
    return document.toPlainText().trimmed();
}

} // namespace holvane
