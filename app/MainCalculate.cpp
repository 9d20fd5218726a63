// SPDX-License-Identifier: MIT
// The main window's side of the computation: the run itself is calculate_run (compute/); this
// file reads the boxes for it and writes what it produces into the controls, in its order.
#include "app/MainUnit.h"
#include "compute/CalculateRun.h"
#include "widgets/StyleNames.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace {

// Counts the calculate() frames on the stack, so that a run knows whether it is nested.
class RunDepth
{
public:
    explicit RunDepth(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~RunDepth() { --m_depth; }
    RunDepth(const RunDepth &) = delete;
    RunDepth &operator=(const RunDepth &) = delete;

private:
    int &m_depth;
};

} // namespace

// Writes each output of a run into its control as the run produces it.
class TMainForm::WindowSink final : public holvane::CalculateSink
{
public:
    explicit WindowSink(TMainForm &form)
        : m_form(form)
    {}

    void message(QStringView text) override { m_form.Label6->setText(text.toString()); }
    void limitStyle(holvane::PairKind pair, QStringView style) override
    {
        holvane::set_style_name(maxBox(pair), style);
    }
    void emptyMin(holvane::PairKind pair) override
    {
        // Emptying the box runs the computation again, nested; if that run failed, this one
        // stops here with its failure.
        minBox(pair)->setText(QString());
        m_form.take_nested_failure();
    }
    void pairError(holvane::PairKind, QStringView text) override
    {
        m_form.error_message(text.toString());
    }
    void basic(holvane::PairKind pair, const QString &text) override
    {
        QLabel *const labels[] = {m_form.MidDiaLabel, m_form.MidYLabel, m_form.MidXLabel};
        labels[static_cast<int>(pair)]->setText(text);
    }
    void results(const holvane::Results &results) override
    {
        holvane::set_style_name(m_form.HolvaneLabel, results.holvaneStyle);
        m_form.HolvaneLabel->setText(results.holvaneText);
        holvane::set_style_name(m_form.TPMMCLabel, results.tpmmcStyle);
        m_form.TPMMCLabel->setText(results.tpmmcText);
        m_form.BonusLabel->setText(results.bonusText);
    }
    void stopped() override
    {
        m_form.error_result();
        m_form.BonusLabel->setText(holvane::NoResult.toString());
    }

private:
    QLineEdit *maxBox(holvane::PairKind pair) const
    {
        QLineEdit *const boxes[] = {m_form.MaxHoleDia, m_form.MaxYDim, m_form.MaxXDim};
        return boxes[static_cast<int>(pair)];
    }
    QLineEdit *minBox(holvane::PairKind pair) const
    {
        QLineEdit *const boxes[] = {m_form.MinHoleDia, m_form.MinYDim, m_form.MinXDim};
        return boxes[static_cast<int>(pair)];
    }

    TMainForm &m_form;
};

holvane::CalculateInputs TMainForm::current_inputs() const
{
    return {.tolerance = Tolerance->text(),
            .maxHoleDia = MaxHoleDia->text(),
            .minHoleDia = MinHoleDia->text(),
            .maxYDim = MaxYDim->text(),
            .minYDim = MinYDim->text(),
            .maxXDim = MaxXDim->text(),
            .minXDim = MinXDim->text(),
            .actualHoleDia = ActualHoleDia->text(),
            .actualYDim = ActualYDim->text(),
            .actualXDim = ActualXDim->text(),
            .diameterMode = DiaCheckbox->isChecked(),
            .mmcApplied = MMCCheckbox->isChecked()};
}

void TMainForm::calculate()
{
    if (m_runDepth == 0)
        m_nestedFailure = nullptr;
    RunDepth depth(m_runDepth);
    ++m_calculateRuns;

    // Every box is read before the run starts. A nested run changes no text but the min box of
    // a notation pair, which the run never reads, so reading up front sees what reading each box
    // as the run reaches it would.
    WindowSink sink(*this);
    holvane::calculate_run(current_inputs(), m_decimalPoint, sink);
    holvane::apply_style_names();
}

void TMainForm::error_result()
{
    holvane::set_style_name(HolvaneLabel, holvane::Label2Style1);
    HolvaneLabel->setText(holvane::NoResult.toString());
    holvane::set_style_name(TPMMCLabel, holvane::Label2Style1);
    TPMMCLabel->setText(holvane::NoResult.toString());
}

void TMainForm::error_message(const QString &s)
{
    Label6->setText(s);
    error_result();
}
