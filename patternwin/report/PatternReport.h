// SPDX-License-Identifier: MIT
#pragma once

#include "compute/Working.h"
#include "patternwin/model/PatternModel.h"
#include "plot/CapabilityPlot.h"
#include "plot/PlotPainter.h"
#include "report/ReportOutput.h"
#include "report/ReportPage.h"
#include "traceability/ReportFields.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The Pattern window's report: the traceability fields, the verdict of the whole sheet, then
// for each pattern its summary, its moves and its plot (drawn by the window's own plot painter),
// a datum fit's datum features with their mobility, the sentence that the datum shift is no
// bonus, the decision rule with U and the count of UNDECIDED where one is set,
// and the sheet with every feature's verdict (PASS black, FAIL, SIZE and ERROR red), over as
// many pages as it needs, each with "page n of m" and the part and serial at its foot; with a
// serial column, a page with the capability of each feature over the parts.
namespace holvane {

struct PatternReport
{
    ReportFields fields{};
    Verdict verdict = Verdict::NoResult; // IN TOLERANCE only when every feature passes
    QString verdictDetail{};             // the counts of the final results
    QString warning{};                   // rows without a result, if any
    QStringList about{};                 // the sheet's file and its fit

    struct Section
    {
        QString heading{};
        QString summary{};
        // With the datum fit, one line per datum feature: its size, boundary, mobility and the
        // part of it the shift used.
        QStringList datums{};
        QStringList moves{};
        PlotContent plot{};
    };
    // With several parts (a serial column): the parts that failed, feature by feature, and a
    // line per part, before the plots.
    struct Lot
    {
        QList<qreal> failureColumns{};
        ReportRow failureHeader{};
        QList<ReportRow> failures{}; // part, feature, result, by how much
        QList<qreal> partColumns{};
        ReportRow partHeader{};
        QList<ReportRow> parts{}; // one per part
        QString plots{};          // which parts' plots follow
    };
    std::optional<Lot> lot{};

    std::vector<Section> sections{}; // one per pattern plotted

    QList<qreal> columns{}; // fractions of the width
    ReportRow header{};
    QList<ReportRow> rows{}; // one per feature, in sheet order

    // With a serial column: a page with each feature's capability over the parts, the method,
    // and the scatter and run chart of the worst feature and of every feature not capable.
    struct Capability
    {
        QString method{};
        QList<qreal> columns{};
        ReportRow header{};
        QList<ReportRow> rows{};                     // one per characteristic
        QString worst{};                             // what the plots show, or why there are none
        std::optional<CapabilityPlotContent> plot{}; // the worst feature's
        // The plots of every other feature that is not capable, each with its caption.
        struct Plot
        {
            QString caption{};
            CapabilityPlotContent content{};
        };
        std::vector<Plot> notCapable{};
    };
    std::optional<Capability> capability{};
};

// Which parts of a lot get their pattern's section and plot (a sheet of one part always does).
enum class ReportPlots { FailingAndWorst, All, None };

// The report of the sheet as it is now. file: the sheet's file, if it has one.
PatternReport pattern_report(const TPatternModel &model, const ReportFields &fields,
                             const QString &file = {},
                             ReportPlots plots = ReportPlots::FailingAndWorst);

// Draws the pages onto the canvas (its painter begun on the first page); answers how many it
// drew. The pages are laid out once without output to count them, then drawn.
int draw_pattern_report(ReportCanvas &canvas, const PatternReport &report);

// The document's information (its title from the fields).
ReportDocument pattern_report_document(const PatternReport &report);

} // namespace holvane
