// SPDX-License-Identifier: MIT
#include "compute/WorkingText.h"

#include "text/NumberFormat.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

// Turns working steps and verdicts into sentences for the user, with no calculation of results.
// working_tooltip joins what working_lines collects, and that calls working_step_text once per
// step. There the step's kind picks a translatable pattern, and a short-lived Sentence supplies
// its numbers, rounded and with the caller's decimal point. The patterns depend on the operand
// order documented for each StepKind, so a change of order in a step must be matched here.
QString tr(const char *text)
{
    // Translations are looked up by this context together with the exact source text, so rewording
    // a pattern detaches it from its existing translation.
    return QCoreApplication::translate("Working", text);
}

// Formats the parts of one step on demand. It keeps a reference to the step and a view of the
// decimal point, so both must outlive it; working_step_text uses it only as a local.
class Sentence
{
public:
    Sentence(const WorkingStep &step, QStringView decimalPoint)
        : m_step(step)
        , m_decimalPoint(decimalPoint)
    {}

    // Operand i as shown.
    QString n(qsizetype i) const
    {
        // An operand the step lacks becomes an empty string, which avoids indexing past the end of
        // the list.
        return i < m_step.operands.size() ? strnum(m_step.operands[i], m_decimalPoint) : QString();
    }
    QString value() const { return strnum(m_step.value, m_decimalPoint); }
    QString zero() const { return strnum(0, m_decimalPoint); }
    // Operand i squared as written: a negative value in parentheses.
    QString squared(qsizetype i) const
    {
        const bool negative = i < m_step.operands.size() && n(i).startsWith(u'-');
        return (negative ? u'(' + n(i) + u')' : n(i)) + u'\u00b2';
    }
    QString pair() const { return pair_name(m_step.pair); }
    // The comparison of operand i with the value, unrounded.
    QString compared(qsizetype i) const
    {
        // 0.30004 against 0.30001 gives ">" although both show as 0.3. The sign then tells the
        // run's real outcome, and adds_up has the list explain the rounding.
        return i < m_step.operands.size() && m_step.operands[i] > m_step.value ? u">"_s
                                                                               : u"\u2264"_s;
    }

private:
    const WorkingStep &m_step;
    QStringView m_decimalPoint;
};

} // namespace

// The name is inserted into the sentences as an argument, so it has to read well in mid-sentence.
QString pair_name(PairKind pair)
{
    switch (pair) {
    case PairKind::HoleDia:
        return tr("hole diameter");
    case PairKind::Y:
        return tr("Y");
    case PairKind::X:
        return tr("X");
    }
    return {};
}

// Each pattern is filled by a single arg() call. QString replaces all the markers of such a call
// in one pass, so a box text that happens to contain "%1" is inserted as typed. Chained calls
// would treat it as a marker.
QString working_step_text(const WorkingStep &step, QStringView decimalPoint)
{
    const Sentence s(step, decimalPoint);
    // Tells a limit worked out from a nominal and a deviation from one that is the nominal itself.
    // Operands {10, 0.1} with value 10.1 give the long form, and {10} alone gives the short one.
    const bool twoOperands = step.operands.size() >= 2;
    switch (step.kind) {
    case StepKind::MaxLimit:
        return twoOperands ? tr("Max %1 = %2 + %3 = %4 (from %5)")
                                 .arg(s.pair(), s.n(0), s.n(1), s.value(), step.text)
                           : tr("Max %1 = %2 (from %3)").arg(s.pair(), s.n(0), step.text);
    case StepKind::MinLimit:
        return twoOperands ? tr("Min %1 = %2 - %3 = %4").arg(s.pair(), s.n(0), s.n(1), s.value())
                           : tr("Min %1 = %2").arg(s.pair(), s.n(0));
    case StepKind::Basic:
        return tr("Basic %1 = (%2 + %3) / 2 = %4").arg(s.pair(), s.n(0), s.n(1), s.value());
    case StepKind::PairNotGiven:
        // Only the Y and X sentences mention the short-cut method, because no deviation is taken
        // from the hole diameter.
        return step.pair == PairKind::HoleDia
                   ? tr("No %1 limits (a pair counts only when both limits are above 0): "
                        "basic %1 = %2")
                         .arg(s.pair(), s.value())
                   : tr("No %1 limits (a pair counts only when both limits are above 0): "
                        "basic %1 = %2, and actual %1 is the deviation itself (short-cut method)")
                         .arg(s.pair(), s.value());
    case StepKind::PairReversed:
        // Operands are {max, min} but the sentence names min first, hence n(1) before n(0).
        return tr("Min %1 %2 is greater than max %1 %3: the limits are reversed, so basic %1 "
                  "shows %4 and the true position ---")
            .arg(s.pair(), s.n(1), s.n(0), s.zero());
    case StepKind::NotReached:
        return tr("Basic %1 not worked out: the run stopped before the %1 limits, and the value "
                  "shown is from an earlier run")
            .arg(s.pair());
    case StepKind::Deviation:
        return tr("Deviation %1 = actual - basic = %2 - %3 = %4")
            .arg(s.pair(), s.n(0), s.n(1), s.value());
    case StepKind::ShortCut:
        return tr("Deviation %1 = actual %1 = %2 (short-cut method: no %1 limits)")
            .arg(s.pair(), s.n(0));
    case StepKind::TruePositionDiameter:
        return tr("True position = 2 x sqrt(%1 + %2) = %3 (diameter zone)")
            .arg(s.squared(0), s.squared(1), s.value());
    case StepKind::TruePositionRadial:
        return tr("True position = sqrt(%1 + %2) = %3 (radial)")
            .arg(s.squared(0), s.squared(1), s.value());
    case StepKind::InTolerance:
        return tr("%1 \u2264 %2: in tolerance").arg(s.n(0), s.n(1));
    case StepKind::OutOfTolerance:
        return tr("%1 > %2: out of tolerance").arg(s.n(0), s.n(1));
    case StepKind::ResultPairError:
        // The same swap as for PairReversed: the operands are {max, min}.
        return tr("---: min %1 %2 is greater than max %1 %3; there is no result until the limits "
                  "are corrected")
            .arg(s.pair(), s.n(1), s.n(0));
    case StepKind::OutOfSize:
        // Here the operands are {actual, min, max}, so the limits are already in reading order.
        return tr("Out of size: actual hole diameter %1 is outside its limits %2 to %3, so the "
                  "hole is rejected whatever its position")
            .arg(s.n(0), s.n(1), s.n(2));
    case StepKind::Bonus:
        // Below 0 the difference is no bonus, and is not called one.
        return step.value < 0 ? tr("Actual diameter - min diameter = %1 - %2 = %3, below 0")
                                    .arg(s.n(0), s.n(1), s.value())
                              : tr("Bonus = actual diameter - min diameter = %1 - %2 = %3")
                                    .arg(s.n(0), s.n(1), s.value());
    case StepKind::BonusNegative:
        // The first marker is the 0 that counts, and the second is the negative difference it
        // replaces.
        return tr("The hole is under its minimum size: it gets no bonus (the bonus counts as %1, "
                  "not %2) and is rejected")
            .arg(s.zero(), s.n(0));
    case StepKind::BonusBeyondLimits:
        // Operands {0.3, 10.1, 9.9} with value 0.2 read as a bonus of 0.3 against 10.1 - 9.9 =
        // 0.2.
        return tr("The bonus %1 is larger than the limits allow: max - min = %2 - %3 = %4")
            .arg(s.n(0), s.n(1), s.n(2), s.value());
    case StepKind::MmcNotTicked:
        return tr("---: \"Apply Maximum Material Condition\" is not ticked");
    case StepKind::MmcNoActualDia:
        return tr("---: MMC needs an actual hole diameter above 0 (it is %1)").arg(s.n(0));
    case StepKind::MmcNoMinDia:
        return tr("---: MMC needs a min hole diameter above 0 (it is %1)").arg(s.n(0));
    case StepKind::MmcDiameter:
        return tr("True position at MMC = true position - bonus = %1 - %2 = %3")
            .arg(s.n(0), s.n(1), s.value());
    case StepKind::MmcRadial:
        return tr("True position at MMC = true position - bonus / 2 = %1 - %2 / 2 = %3")
            .arg(s.n(0), s.n(1), s.value());
    case StepKind::MmcFloored:
        return tr("%1 is below 0: the true position at MMC is %2").arg(s.n(0), s.zero());
    case StepKind::MmcAllowedDiameter:
        return tr("i.e. %1 %2 allowed %3 + %4 = %5 (tolerance + bonus)")
            .arg(s.n(0), s.compared(0), s.n(1), s.n(2), s.value());
    case StepKind::MmcAllowedRadial:
        // The bonus is shown whole and halved in the text: {0.2, 0.12, 0.1} with value 0.17 reads
        // as 0.2 > allowed 0.12 + 0.1 / 2 = 0.17.
        return tr("i.e. %1 %2 allowed %3 + %4 / 2 = %5 (tolerance + bonus / 2)")
            .arg(s.n(0), s.compared(0), s.n(1), s.n(2), s.value());
    case StepKind::OverflowTolerance:
        return tr("---: the Tolerance box (%1) gives a value beyond the range of numbers")
            .arg(step.text);
    case StepKind::OverflowLimits:
        // text2 is empty for a notation pair, and also when the min box of a plain pair was empty.
        // Either way only the max box is quoted.
        return step.text2.isEmpty()
                   ? tr("---: the %1 limits (%2) give a value beyond the range of numbers")
                         .arg(s.pair(), step.text)
                   : tr("---: the %1 limits (max %2, min %3) give a value beyond the range of "
                        "numbers")
                         .arg(s.pair(), step.text, step.text2);
    case StepKind::OverflowActual:
        return tr("---: actual %1 (%2) gives a value beyond the range of numbers")
            .arg(s.pair(), step.text);
    case StepKind::OverflowDeviation:
        return tr("---: deviation %1 = actual - basic is beyond the range of numbers")
            .arg(s.pair());
    case StepKind::OverflowRadial:
        // The operands are not quoted here; the formula alone tells which calculation went out of
        // range.
        return tr("---: the true position sqrt(deviation Y\u00b2 + deviation X\u00b2) is beyond "
                  "the range of numbers");
    case StepKind::OverflowDiameter:
        return tr("---: the true position 2 x sqrt(deviation Y\u00b2 + deviation X\u00b2) is "
                  "beyond the range of numbers");
    case StepKind::OverflowBonus:
        return tr("---: the bonus (actual diameter - min diameter) is beyond the range of "
                  "numbers");
    case StepKind::OverflowMmc:
        return tr("---: the true position at MMC is beyond the range of numbers");
    case StepKind::RoundingNote:
        return tr("Shown values are rounded to four decimals; the results come from the "
                  "unrounded values, so the shown steps do not add up exactly");
    }
    // The switch has no default, which lets a compiler warn when a new StepKind gets no sentence.
    // This return covers values outside the enumerators.
    return {};
}

// Keeps the order of the steps, one line each, so a rounding note stays last.
QStringList working_lines(const WorkingSteps &steps, QStringView decimalPoint)
{
    QStringList lines;
    lines.reserve(steps.size());
    for (const WorkingStep &step : steps)
        lines << working_step_text(step, decimalPoint);
    return lines;
}

// An empty list gives an empty string, which Qt treats as no tooltip.
QString working_tooltip(const WorkingSteps &steps, QStringView decimalPoint)
{
    return working_lines(steps, decimalPoint).join(u'\n');
}

QString verdict_text(Verdict verdict)
{
    switch (verdict) {
    case Verdict::InTolerance:
        return tr("IN TOLERANCE");
    case Verdict::OutOfTolerance:
        return tr("OUT OF TOLERANCE");
    case Verdict::OutOfSize:
        // Worded apart from the position verdict, so the reader can tell that the size caused the
        // rejection.
        return tr("OUT OF TOLERANCE (size)");
    // Leaves the switch so that NoResult and an unexpected value share the text below.
    case Verdict::NoResult:
        break;
    }
    return tr("NO RESULT");
}

} // namespace holvane
