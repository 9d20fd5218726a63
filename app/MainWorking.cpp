// SPDX-License-Identifier: MIT
#include "app/MainWorking.h"

#include "app/MainUnit.h"
#include "compute/WorkingText.h"
#include "widgets/WrappedTip.h"

#include <QEvent>
#include <QLabel>

namespace holvane {

// Explains how the displayed results come about, by putting the worked steps into the tooltips of
// six value labels. prepare_working_labels puts one shared event filter on the labels. When a
// tooltip is requested, the filter works everything out again through explain_window, and
// show_working sets all six texts before the label handles the event.
RunExplanation explain_window(const TMainForm &form, QStringView decimalPoint)
{
    return explain_run(form.current_inputs(), decimalPoint);
}

namespace {

QList<QLabel *> value_labels(const TMainForm &form)
{
    return {form.MidDiaLabel,  form.MidYLabel,  form.MidXLabel,
            form.HolvaneLabel, form.BonusLabel, form.TPMMCLabel};
}

} // namespace

namespace {

// Brings the labels' tooltips up to date just before one of them is shown.
class WorkingTooltips final : public QObject
{
public:
    // The form is the parent and deletes the filter. The separator is copied, since the caller's
    // view may be gone when a tooltip is requested.
    WorkingTooltips(TMainForm &form, QStringView decimalPoint)
        : QObject(&form)
        , m_form(form)
        , m_decimalPoint(decimalPoint.toString())
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip)
            show_working(m_form, explain_window(m_form, m_decimalPoint).working, m_decimalPoint);
        // The event is passed on, not consumed, so the label itself shows the text just set.
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm &m_form;
    QString m_decimalPoint;
};

} // namespace

void prepare_working_labels(TMainForm &form, QStringView decimalPoint)
{
    auto *tooltips = new WorkingTooltips(form, decimalPoint);
    for (QLabel *label : value_labels(form)) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        label->installEventFilter(tooltips);
    }
}

void show_working(TMainForm &form, const Working &working, QStringView decimalPoint)
{
    const auto explain = [decimalPoint](QLabel *label, const WorkingSteps &steps) {
        label->setToolTip(wrapped_tooltip(working_lines(steps, decimalPoint), label));
    };
    // Index 1 goes to the Y label and index 2 to the X label, so Y comes before X.
    explain(form.MidDiaLabel, working.basic[0]);
    explain(form.MidYLabel, working.basic[1]);
    explain(form.MidXLabel, working.basic[2]);
    explain(form.HolvaneLabel, working.truePosition);
    explain(form.BonusLabel, working.bonus);
    explain(form.TPMMCLabel, working.truePositionMmc);
}

} // namespace holvane
