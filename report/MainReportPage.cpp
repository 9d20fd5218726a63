// SPDX-License-Identifier: MIT
#include "report/MainReportPage.h"

#include "compute/Styles.h"
#include "compute/WorkingText.h"
#include "text/NumberFormat.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Report", text);
}

const QColor grey(0x75, 0x75, 0x75);

// The value a box gave, as far as the run read it.
class Values
{
public:
    explicit Values(const MainReport &report)
        : m_run(report.run)
        , m_decimalPoint(report.decimalPoint)
    {}

    ReportCell at(RunStage stage, double value) const
    {
        if (m_run.complete || m_run.record.stage > stage)
            return {strnum(value, m_decimalPoint)};
        if (m_run.record.stage == stage)
            return {tr("beyond the range of numbers"), out_of_tolerance_colour(), true};
        return {tr("not read"), grey};
    }

private:
    const RunExplanation &m_run;
    QString m_decimalPoint;
};

QList<ReportRow> input_rows(const MainReport &report)
{
    const CalculateInputs &in = report.run.inputs;
    const ResultInputs &v = report.run.record.values;
    const Values values(report);
    // A min box whose max box holds the notation is emptied; its limit comes from the max box.
    const auto minTyped = [&report](PairKind kind, const QString &typed) -> ReportCell {
        if (report.run.record.splits[static_cast<std::size_t>(kind)].notation())
            return {tr("(from the max box)"), grey};
        return {typed};
    };
    return {
        {{tr("Tolerance")}, {in.tolerance}, values.at(RunStage::Tolerance, v.tolerance)},
        {{tr("Max Hole Dia.")}, {in.maxHoleDia}, values.at(RunStage::HoleDiaLimits, v.dia.max)},
        {{tr("Min Hole Dia.")},
         minTyped(PairKind::HoleDia, in.minHoleDia),
         values.at(RunStage::HoleDiaLimits, v.dia.min)},
        {{tr("Max Y Dim.")}, {in.maxYDim}, values.at(RunStage::YLimits, v.y.max)},
        {{tr("Min Y Dim.")},
         minTyped(PairKind::Y, in.minYDim),
         values.at(RunStage::YLimits, v.y.min)},
        {{tr("Max X Dim.")}, {in.maxXDim}, values.at(RunStage::XLimits, v.x.max)},
        {{tr("Min X Dim.")},
         minTyped(PairKind::X, in.minXDim),
         values.at(RunStage::XLimits, v.x.min)},
        {{tr("Actual Hole Dia.")},
         {in.actualHoleDia},
         values.at(RunStage::ActualHoleDia, v.actualDia)},
        {{tr("Actual Y")}, {in.actualYDim}, values.at(RunStage::ActualY, v.actualY)},
        {{tr("Actual X")}, {in.actualXDim}, values.at(RunStage::ActualX, v.actualX)},
        {{tr("\u00d8 Diameter")},
         {in.diameterMode ? tr("ticked") : tr("not ticked")},
         {in.diameterMode ? tr("diameter zone") : tr("radial")}},
        {{tr("Apply Maximum Material Condition")},
         {in.mmcApplied ? tr("ticked") : tr("not ticked")},
         {}},
    };
}

// A result as the window shows it; a hole out of size is rejected beside its numbers, whatever
// their colour in the window.
ReportCell result_cell(const QString &text, const QString &style, bool outOfSize)
{
    if (outOfSize)
        return {tr("%1  rejected: out of size").arg(text), out_of_tolerance_colour(), true};
    if (style == Label2Style1)
        return {text, out_of_tolerance_colour(), true};
    return {text, {}, true};
}

// The bonus as the window shows it: a negative difference is said to be no bonus.
ReportCell bonus_cell(const MainReport &report)
{
    const CalculateOutputs &out = report.run.outputs;
    const Results &r = report.run.record.results;
    const bool negative = report.run.complete && r.mmcCounts && r.bonusDifference < 0;
    QString text = out.bonusText;
    if (negative)
        text = tr("%1  no bonus (under the minimum size)").arg(text);
    if (report.run.outOfSize)
        text = (negative ? tr("%1; rejected: out of size") : tr("%1  rejected: out of size"))
                   .arg(text);
    if (negative || report.run.outOfSize)
        return {text, out_of_tolerance_colour()};
    return {text};
}

QList<ReportRow> result_rows(const MainReport &report)
{
    const CalculateOutputs &out = report.run.outputs;
    const bool outOfSize = report.run.outOfSize;
    QList<ReportRow> rows{
        {{tr("Basic Hole Dia.")}, {out.midDiaLabel}},
        {{tr("Basic Y Dim.")}, {out.midYLabel}},
        {{tr("Basic X Dim.")}, {out.midXLabel}},
        {{report.run.inputs.diameterMode ? tr("True position (diameter zone)")
                                         : tr("True position (radial)")},
         result_cell(out.holvaneText, out.holvaneStyle, outOfSize)},
        {{tr("Bonus tolerance")}, bonus_cell(report)},
        {{tr("True position at MMC")}, result_cell(out.tpmmcText, out.tpmmcStyle, outOfSize)},
    };
    if (!out.message.isEmpty())
        rows.append({{tr("Message")}, {out.message, out_of_tolerance_colour()}});
    return rows;
}

// The sentence that decides the verdict: for a hole out of size the size, then what its
// position alone gives; else the comparison of the true position at MMC when it counts, else
// of the true position; without a result, why there is none.
QString verdict_detail(const MainReport &report)
{
    const Working &w = report.run.working;
    const bool atMmc = report.run.complete && report.run.record.results.mmcCounts &&
                       report.run.verdict != Verdict::NoResult;
    const WorkingSteps &steps = atMmc ? w.truePositionMmc : w.truePosition;
    QString size;
    for (const WorkingStep &step : steps)
        if (step.kind == StepKind::OutOfSize)
            size = working_step_text(step, report.decimalPoint);
    for (const WorkingStep &step : steps) {
        if (step.kind == StepKind::InTolerance || step.kind == StepKind::OutOfTolerance) {
            const QString comparison = working_step_text(step, report.decimalPoint);
            const QString position =
                (atMmc ? tr("True position at MMC: %1") : tr("True position: %1")).arg(comparison);
            return size.isEmpty() ? position : tr("%1. Its position alone: %2").arg(size, position);
        }
    }
    return steps.isEmpty() ? QString() : working_step_text(steps.first(), report.decimalPoint);
}

} // namespace

void draw_main_report(ReportCanvas &canvas, const MainReport &report)
{
    QPainter &p = canvas.painter;
    const QRectF area = canvas.area;
    const qreal footer = report_footer_height(p);
    qreal y = area.top();
    const auto below = [&area, &y](qreal height = 0) {
        return QRectF(area.left(), y, area.width(), height);
    };

    y += draw_report_header(p, below(), tr("True position inspection report"), report.fields);
    y += 4;
    // A hole out of size: the headline and its detail say so (OUT OF TOLERANCE (size)).
    y += draw_verdict(p, below(), report.run.verdict, verdict_detail(report), QString());
    y += 6;

    // The boxes as typed and what they gave, beside the results.
    const qreal gap = 14;
    const qreal inputsWidth = area.width() * 0.56;
    const QRectF inputsArea(area.left(), y, inputsWidth, 0);
    const QRectF resultsArea(area.left() + inputsWidth + gap, y, area.width() - inputsWidth - gap,
                             0);
    qreal left = draw_heading(p, inputsArea, tr("Inputs"));
    left += draw_table(p, inputsArea.translated(0, left), {0.42, 0.36, 0.22},
                       {{tr("Box")}, {tr("As typed")}, {tr("Value")}}, input_rows(report));
    qreal right = draw_heading(p, resultsArea, tr("Results"));
    right += draw_table(p, resultsArea.translated(0, right), {0.56, 0.44},
                        {{tr("Result")}, {tr("Shown")}}, result_rows(report));
    y += std::max(left, right) + 6;

    y += draw_heading(p, below(), tr("Working"));
    y += draw_paragraphs(p, below(), working_lines(report.run.working.whole, report.decimalPoint),
                         8);
    y += 6;

    // The window's picture in what is left of the page above the footer.
    if (report.picture) {
        const qreal headingHeight = draw_heading(p, below(), tr("Window"));
        const QRectF room(area.left(), y + headingHeight, area.width() * 0.8,
                          area.bottom() - footer - 6 - (y + headingHeight));
        // The window's buttons (Clear, Print, Close, Help) do nothing on paper.
        draw_widget_picture(p, *report.picture, room, WidgetPictureButtons::LeftOut);
    }
    draw_report_footer(p, area, report.fields, 1, 1);
}

ReportDocument main_report_document(const MainReport &report)
{
    ReportDocument document;
    document.title = report_title(report.fields);
    if (report.picture)
        document.logicalDpi = report.picture->logicalDpiX();
    return document;
}

ReportOutcome write_main_report_pdf(const QString &path, const MainReport &report)
{
    return write_report_pdf(path, main_report_document(report),
                            [&report](ReportCanvas &canvas) { draw_main_report(canvas, report); });
}

ReportOutcome print_main_report(QPrinter &printer, const MainReport &report)
{
    return print_report(printer, main_report_document(report),
                        [&report](ReportCanvas &canvas) { draw_main_report(canvas, report); });
}

} // namespace holvane
