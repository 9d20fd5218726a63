// SPDX-License-Identifier: MIT
#include "compute/window/MainCompute.h"

#include "app/MainUnit.h"
#include "compute/TruePosition.h"
#include "compute/window/StyleNames.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace holvane {

void set_color(int code, QLineEdit *box)
{
    if (const auto style = style_for_color_code(code))
        set_style_name(box, *style);
}

LimitForm get_basic(QLineEdit *maxBox, QLineEdit *minBox, double &max, double &min)
{
    // The box's look is reset and then set for its form in one step: the default look for a
    // plain entry, blue for the notation, before anything is evaluated.
    const LimitSplit split = split_limit_text(maxBox->text());
    set_color(split.notation() ? 2 : 3, maxBox);
    const LimitPair pair = evaluate_limit_pair(split, minBox->text());
    max = pair.max;
    min = pair.min;
    if (split.notation())
        minBox->setText(QString());
    return split.form;
}

} // namespace holvane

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

void TMainForm::calculate()
{
    using namespace holvane;
    if (m_runDepth == 0)
        m_nestedFailure = nullptr;
    RunDepth depth(m_runDepth);
    ++m_calculateRuns;

    Label6->setText(QString());
    const double tolerance = parsew(Tolerance->text());

    struct PairControls
    {
        QLineEdit *maxBox;
        QLineEdit *minBox;
        QLabel *midLabel;
        PairKind kind;
    };
    const PairControls pairs[] = {
        {MaxHoleDia, MinHoleDia, MidDiaLabel, PairKind::HoleDia},
        {MaxYDim, MinYDim, MidYLabel, PairKind::Y},
        {MaxXDim, MinXDim, MidXLabel, PairKind::X},
    };
    LimitPair limits[3];
    bool inError = false;
    for (int i = 0; i < 3; ++i) {
        const PairControls &p = pairs[i];
        LimitPair &pair = limits[i];
        pair.form = get_basic(p.maxBox, p.minBox, pair.max, pair.min);
        // A nested run started by emptying the min box may have failed; this run stops here.
        take_nested_failure();
        if (pair.inError()) {
            error_message(pair_error_message(p.kind).toString());
            set_color(1, p.maxBox);
            inError = true;
        }
        p.midLabel->setText(strnumMid(pair.basic(), m_decimalPoint));
    }

    ResultInputs in;
    in.tolerance = tolerance;
    in.dia = limits[0];
    in.y = limits[1];
    in.x = limits[2];
    in.actualDia = parsew(ActualHoleDia->text());
    in.actualY = parsew(ActualYDim->text());
    in.actualX = parsew(ActualXDim->text());
    in.diameterMode = DiaCheckbox->isChecked();
    in.mmcApplied = MMCCheckbox->isChecked();
    in.pairInError = inError;
    const Results results = compute_results(in, m_decimalPoint);

    set_style_name(HolvaneLabel, results.holvaneStyle);
    HolvaneLabel->setText(results.holvaneText);
    set_style_name(TPMMCLabel, results.tpmmcStyle);
    TPMMCLabel->setText(results.tpmmcText);
    BonusLabel->setText(results.bonusText);
    if (inError)
        error_result();

    apply_style_names();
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
