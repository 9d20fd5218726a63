// SPDX-License-Identifier: MIT
// The working of a run as data (compute/Working.h) and in words (compute/WorkingText.h): the
// steps each label explains itself with, for the worked examples and the error cases.
#include "compute/Working.h"
#include "compute/WorkingText.h"

#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace holvane;

namespace {

// Selects which list of steps a table row checks. Test data is built before there is a Working to
// point into, so the rows carry this value and topic_of looks the list up after the run.
enum class Topic { BasicDia, BasicY, BasicX, TruePosition, Bonus, Mmc, Whole };

// The reference points into w, so the Working must outlive it. The tests keep the RunExplanation
// in a local variable for that reason.
const WorkingSteps &topic_of(const Working &w, Topic topic)
{
    switch (topic) {
    case Topic::BasicDia:
        // The basic lists are kept in the order hole diameter, Y, X, the order in which the run
        // works the pairs out.
        return w.basic[0];
    case Topic::BasicY:
        return w.basic[1];
    case Topic::BasicX:
        return w.basic[2];
    case Topic::TruePosition:
        return w.truePosition;
    case Topic::Bonus:
        return w.bonus;
    case Topic::Mmc:
        return w.truePositionMmc;
    case Topic::Whole:
        // Whole leaves the switch and shares the return below, which also gives every path a value
        // to return.
        break;
    }
    return w.whole;
}

using K = StepKind;
using P = PairKind;

// Builds an expected step with the pair it is about. The text is optional, and leaving it out
// tells same() not to check it.
WorkingStep S(K kind, P pair, QList<double> operands, double value, QString text = {})
{
    return {.kind = kind, .pair = pair, .operands = operands, .value = value, .text = text};
}

// For steps about no pair. They carry HoleDia as a filler, and since same() compares the pair in
// every step, the run's own steps must carry the same filler.
WorkingStep S(K kind, QList<double> operands = {}, double value = 0)
{
    return S(kind, P::HoleDia, operands, value);
}

// The help page's full MMC example.
CalculateInputs mmcExample(bool diameterMode)
{
    // The limits are typed in the notation, so one field gives both: 0.2525+.01-.005 is 0.2625 and
    // 0.2475. The basics are 0.255, 1.000 and 2.000, and the actual Y and X lie 0.003 and 0.004
    // off, which makes a radius of exactly 0.005.
    return {.tolerance = u"0.014"_s,
            .maxHoleDia = u"0.2525+.01-.005"_s,
            .maxYDim = u"1.000+-.005"_s,
            .maxXDim = u"2.000 +/- .005"_s,
            .actualHoleDia = u"0.2515"_s,
            .actualYDim = u"1.003"_s,
            .actualXDim = u"2.004"_s,
            .diameterMode = diameterMode,
            .mmcApplied = true};
}

bool close(double a, double b)
{
    // The margin grows with b for large values, and the floor of 1 keeps it at 1e-12 for small
    // ones. Without the floor an expected 0 would demand an exact 0, which differences such as
    // 1.003 - 1.0 do not give reliably.
    return std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(b));
}

QString describe(const WorkingStep &s)
{
    QStringList ops;
    // Seventeen significant digits tell any two doubles apart, so a printed mismatch shows even a
    // difference in the last bit.
    for (const double x : s.operands)
        ops << QString::number(x, 'g', 17);
    // The last three strings go in with one call, so a percent sign in the quoted input text is
    // not filled in as a place marker.
    return u"kind %1 pair %2 {%3} = %4 \"%5\""_s.arg(static_cast<int>(s.kind))
        .arg(static_cast<int>(s.pair))
        .arg(ops.join(u", "), QString::number(s.value, 'g', 17), s.text);
}

QString describe(const WorkingSteps &steps)
{
    QStringList lines;
    for (const WorkingStep &s : steps)
        lines << describe(s);
    return lines.join(u'\n');
}

// The order of the arguments matters: a is the run's step and e the expected one, whose empty text
// accepts any text in a.
bool same(const WorkingStep &a, const WorkingStep &e)
{
    // Comparing the operand counts here lets the loop below index both lists by the same i.
    if (a.kind != e.kind || a.operands.size() != e.operands.size() || !close(a.value, e.value))
        return false;
    // The pair matters where the step is about one; text where the expected step quotes one.
    if (a.pair != e.pair)
        return false;
    // The whole-run row uses this: it gives no text for the hole's upper limit, though the run
    // quotes the notation there, as the basic hole diameter row shows.
    if (!e.text.isEmpty() && a.text != e.text)
        return false;
    for (qsizetype i = 0; i < a.operands.size(); ++i) {
        if (!close(a.operands[i], e.operands[i]))
            return false;
    }
    return true;
}

} // namespace

// Qt Test stores table values in a QVariant, which needs these types declared. The macro has to
// stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(holvane::CalculateInputs)
Q_DECLARE_METATYPE(holvane::WorkingSteps)
Q_DECLARE_METATYPE(Topic)

class tst_Working : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void verdict_data();
    void verdict();
    void sentences_data();
    void sentences();
    void explainedRunMatchesTheLabels();
};

void tst_Working::steps_data()
{
    // clang-format off
    QTest::addColumn<CalculateInputs>("inputs");
    // A row runs the whole calculation but compares one list, so several rows share the same
    // inputs.
    QTest::addColumn<Topic>("topic");
    QTest::addColumn<WorkingSteps>("expected");

    // Diameter mode: dy = 1.003 - 1, dx = 2.004 - 2, d = 2 sqrt(dy^2 + dx^2) = 0.01; bonus
    // 0.2515 - 0.2475 = 0.004; at MMC 0.01 - 0.004 = 0.006, i.e. 0.01 within 0.014 + 0.004.
    const CalculateInputs dia = mmcExample(true);
    // The limit steps hold the nominal and the size of the tolerance without its sign: 0.2525 +
    // 0.01 = 0.2625 and 0.2525 - 0.005 = 0.2475. The basic is their middle, 0.255, not the typed
    // 0.2525, since the tolerances are unequal.
    QTest::newRow("MMC example, diameter: basic hole diameter") << dia << Topic::BasicDia
        << WorkingSteps{S(K::MaxLimit, P::HoleDia, {0.2525, 0.01}, 0.2625, u"0.2525+.01-.005"_s),
                        S(K::MinLimit, P::HoleDia, {0.2525, 0.005}, 0.2475),
                        S(K::Basic, P::HoleDia, {0.2625, 0.2475}, 0.255)};
    // With +- one tolerance serves both limits, so the middle falls on the nominal, 1.0.
    QTest::newRow("MMC example, diameter: basic Y") << dia << Topic::BasicY
        << WorkingSteps{S(K::MaxLimit, P::Y, {1.0, 0.005}, 1.005, u"1.000+-.005"_s),
                        S(K::MinLimit, P::Y, {1.0, 0.005}, 0.995),
                        S(K::Basic, P::Y, {1.005, 0.995}, 1.0)};
    // The list starts from the basics, not from the limits, and puts each deviation right after
    // its basic, Y before X. The last step holds the value and the tolerance it is held against.
    QTest::newRow("MMC example, diameter: true position") << dia << Topic::TruePosition
        << WorkingSteps{S(K::Basic, P::Y, {1.005, 0.995}, 1.0),
                        S(K::Deviation, P::Y, {1.003, 1.0}, 0.003),
                        S(K::Basic, P::X, {2.005, 1.995}, 2.0),
                        S(K::Deviation, P::X, {2.004, 2.0}, 0.004),
                        S(K::TruePositionDiameter, {0.003, 0.004}, 0.01),
                        S(K::InTolerance, {0.01, 0.014}, 0.01)};
    // The operands are the actual diameter and the minimum, the hole's size at MMC: 0.2515 -
    // 0.2475 = 0.004.
    QTest::newRow("MMC example, diameter: bonus") << dia << Topic::Bonus
        << WorkingSteps{S(K::Bonus, {0.2515, 0.2475}, 0.004)};
    // This list starts at the finished true position and leaves the deviations to the other one.
    // Its last step gives the second reading, 0.014 + 0.004 = 0.018, which must agree with the
    // step before it: 0.006 within 0.014 is the same as 0.01 within 0.018.
    QTest::newRow("MMC example, diameter: true position at MMC") << dia << Topic::Mmc
        << WorkingSteps{S(K::TruePositionDiameter, {0.003, 0.004}, 0.01),
                        S(K::Bonus, {0.2515, 0.2475}, 0.004),
                        S(K::MmcDiameter, {0.01, 0.004}, 0.006),
                        S(K::InTolerance, {0.006, 0.014}, 0.006),
                        S(K::MmcAllowedDiameter, {0.01, 0.014, 0.004}, 0.018)};

    // Radial mode: r = 0.005, at MMC r - bonus / 2 = 0.003, i.e. 0.005 within 0.014 + 0.002.
    const CalculateInputs radial = mmcExample(false);
    // The root is not doubled here, so the value is 0.005, and it is held against the same typed
    // tolerance of 0.014.
    QTest::newRow("MMC example, radial: true position") << radial << Topic::TruePosition
        << WorkingSteps{S(K::Basic, P::Y, {1.005, 0.995}, 1.0),
                        S(K::Deviation, P::Y, {1.003, 1.0}, 0.003),
                        S(K::Basic, P::X, {2.005, 1.995}, 2.0),
                        S(K::Deviation, P::X, {2.004, 2.0}, 0.004),
                        S(K::TruePositionRadial, {0.003, 0.004}, 0.005),
                        S(K::InTolerance, {0.005, 0.014}, 0.005)};
    // The steps keep the full bonus, 0.004, as their operand and halve it in the sum: 0.005 -
    // 0.002 = 0.003, and 0.014 + 0.002 = 0.016. A bonus halved before it is stored would fail
    // here.
    QTest::newRow("MMC example, radial: true position at MMC") << radial << Topic::Mmc
        << WorkingSteps{S(K::TruePositionRadial, {0.003, 0.004}, 0.005),
                        S(K::Bonus, {0.2515, 0.2475}, 0.004),
                        S(K::MmcRadial, {0.005, 0.004}, 0.003),
                        S(K::InTolerance, {0.003, 0.014}, 0.003),
                        S(K::MmcAllowedRadial, {0.005, 0.014, 0.004}, 0.016)};
    // The whole run keeps the order of calculation: limits and basic for the hole, Y and X, then
    // both deviations, then the results. That differs from the true position list, where each
    // basic stands beside its deviation.
    QTest::newRow("MMC example, radial: the whole run") << radial << Topic::Whole
        << WorkingSteps{S(K::MaxLimit, P::HoleDia, {0.2525, 0.01}, 0.2625),
                        S(K::MinLimit, P::HoleDia, {0.2525, 0.005}, 0.2475),
                        S(K::Basic, P::HoleDia, {0.2625, 0.2475}, 0.255),
                        S(K::MaxLimit, P::Y, {1.0, 0.005}, 1.005),
                        S(K::MinLimit, P::Y, {1.0, 0.005}, 0.995),
                        S(K::Basic, P::Y, {1.005, 0.995}, 1.0),
                        S(K::MaxLimit, P::X, {2.0, 0.005}, 2.005, u"2.000 +/- .005"_s),
                        S(K::MinLimit, P::X, {2.0, 0.005}, 1.995),
                        S(K::Basic, P::X, {2.005, 1.995}, 2.0),
                        S(K::Deviation, P::Y, {1.003, 1.0}, 0.003),
                        S(K::Deviation, P::X, {2.004, 2.0}, 0.004),
                        S(K::TruePositionRadial, {0.003, 0.004}, 0.005),
                        S(K::InTolerance, {0.005, 0.014}, 0.005),
                        S(K::Bonus, {0.2515, 0.2475}, 0.004),
                        S(K::MmcRadial, {0.005, 0.004}, 0.003),
                        S(K::InTolerance, {0.003, 0.014}, 0.003),
                        S(K::MmcAllowedRadial, {0.005, 0.014, 0.004}, 0.016)};

    // Out of tolerance without the bonus, within it at MMC: dy = -0.006, dx = -0.008.
    CalculateInputs bonusSaves = mmcExample(true);
    // The tolerance is set between the two results: 2 sqrt(0.006² + 0.008²) = 0.02 is above 0.017,
    // and 0.02 less the bonus of 0.005 is 0.015, below it.
    bonusSaves.tolerance = u"0.017"_s;
    bonusSaves.actualHoleDia = u"0.2525"_s;
    bonusSaves.actualYDim = u"0.994"_s;
    bonusSaves.actualXDim = u"1.992"_s;
    // The true position is judged on its own, so this list ends out of tolerance even though the
    // position at MMC passes. The deviations keep their signs in the steps.
    QTest::newRow("bonus brings it within: true position") << bonusSaves << Topic::TruePosition
        << WorkingSteps{S(K::Basic, P::Y, {1.005, 0.995}, 1.0),
                        S(K::Deviation, P::Y, {0.994, 1.0}, -0.006),
                        S(K::Basic, P::X, {2.005, 1.995}, 2.0),
                        S(K::Deviation, P::X, {1.992, 2.0}, -0.008),
                        S(K::TruePositionDiameter, {-0.006, -0.008}, 0.02),
                        S(K::OutOfTolerance, {0.02, 0.017}, 0.02)};
    // Both readings turn together: 0.015 is within 0.017, and 0.02 is within 0.017 + 0.005 =
    // 0.022.
    QTest::newRow("bonus brings it within: at MMC") << bonusSaves << Topic::Mmc
        << WorkingSteps{S(K::TruePositionDiameter, {-0.006, -0.008}, 0.02),
                        S(K::Bonus, {0.2525, 0.2475}, 0.005),
                        S(K::MmcDiameter, {0.02, 0.005}, 0.015),
                        S(K::InTolerance, {0.015, 0.017}, 0.015),
                        S(K::MmcAllowedDiameter, {0.02, 0.017, 0.005}, 0.022)};

    // Short-cut method: no limits, the actual values are the deviations; no actual diameter.
    const CalculateInputs shortCut{.tolerance = u"0.012"_s,
                                   .actualYDim = u"0.003"_s,
                                   .actualXDim = u"0.004"_s,
                                   .diameterMode = true,
                                   .mmcApplied = true};
    // With neither limit given there is no basic, and both operands are 0.
    QTest::newRow("short-cut: basic Y") << shortCut << Topic::BasicY
        << WorkingSteps{S(K::PairNotGiven, P::Y, {0, 0}, 0)};
    // A short-cut step has one operand, the actual value itself, since there is no basic to take
    // from it.
    QTest::newRow("short-cut: true position") << shortCut << Topic::TruePosition
        << WorkingSteps{S(K::ShortCut, P::Y, {0.003}, 0.003),
                        S(K::ShortCut, P::X, {0.004}, 0.004),
                        S(K::TruePositionDiameter, {0.003, 0.004}, 0.01),
                        S(K::InTolerance, {0.01, 0.012}, 0.01)};
    // MMC is ticked, but without an actual diameter there is nothing to subtract the minimum from.
    // The reason is given as a step, not as a bonus of 0.
    QTest::newRow("short-cut: bonus needs an actual diameter") << shortCut << Topic::Bonus
        << WorkingSteps{S(K::MmcNoActualDia, {0}, 0)};
    CalculateInputs noMmc = shortCut;
    noMmc.mmcApplied = false;
    // With MMC off the list holds just the reason and does not repeat the true position.
    QTest::newRow("MMC not ticked: at MMC") << noMmc << Topic::Mmc
        << WorkingSteps{S(K::MmcNotTicked)};

    // A reversed pair: "---" for both true positions; the bonus is worked out all the same.
    const CalculateInputs reversed{.maxHoleDia = u"0.250"_s,
                                   .minHoleDia = u"0.260"_s,
                                   .actualHoleDia = u"0.2515"_s,
                                   .diameterMode = true,
                                   .mmcApplied = true};
    // The maximum, 0.25, is below the minimum, 0.26. The operands stay in the order max, min as
    // typed, so the message can quote them.
    QTest::newRow("reversed pair: basic hole diameter") << reversed << Topic::BasicDia
        << WorkingSteps{S(K::PairReversed, P::HoleDia, {0.25, 0.26}, 0)};
    // The hole's limits play no part in the deviations, yet a reversed pair anywhere withholds the
    // result, so one step takes the place of the whole working.
    QTest::newRow("reversed pair: true position") << reversed << Topic::TruePosition
        << WorkingSteps{S(K::ResultPairError, P::HoleDia, {0.25, 0.26}, 0)};
    QTest::newRow("reversed pair: at MMC") << reversed << Topic::Mmc
        << WorkingSteps{S(K::ResultPairError, P::HoleDia, {0.25, 0.26}, 0)};
    // 0.2515 - 0.26 = -0.0085, which then counts as 0. No out-of-size step comes first, as
    // reversed limits give no range to be outside of.
    QTest::newRow("reversed pair: bonus under the minimum") << reversed << Topic::Bonus
        << WorkingSteps{S(K::Bonus, {0.2515, 0.26}, -0.0085),
                        S(K::BonusNegative, {-0.0085}, 0)};

    // Overflow: the run stops where the value leaves the double range; every result "---".
    const CalculateInputs overflowX{.maxYDim = u"1.005"_s, .minYDim = u"0.995"_s,
                                    .actualXDim = u"1E999"_s};
    // 1E999 is beyond the largest double, about 1.8E308. The step has no operand to show, so it
    // carries the text as typed.
    QTest::newRow("overflow in actual X: true position") << overflowX << Topic::TruePosition
        << WorkingSteps{S(K::OverflowActual, P::X, {}, 0, u"1E999"_s)};
    // X has nothing to do with the bonus, but the run stopped at it, so the bonus gives the same
    // reason.
    QTest::newRow("overflow in actual X: bonus") << overflowX << Topic::Bonus
        << WorkingSteps{S(K::OverflowActual, P::X, {}, 0, u"1E999"_s)};
    // Limits are worked out before the actual values are read, so basic Y is still explained when
    // actual X overflows.
    QTest::newRow("overflow in actual X: basic Y was worked out") << overflowX << Topic::BasicY
        << WorkingSteps{S(K::Basic, P::Y, {1.005, 0.995}, 1.0)};
    // The tolerance comes before the limits, so the run ends before X although its notation is
    // valid. Two steps are needed: that X was not reached, and what stopped the run.
    QTest::newRow("overflow in the tolerance: no basic worked out")
        << CalculateInputs{.tolerance = u"1E999"_s, .maxXDim = u"2+-.1"_s} << Topic::BasicX
        << WorkingSteps{S(K::NotReached, P::X, {}, 0),
                        S(K::OverflowTolerance, P::HoleDia, {}, 0, u"1E999"_s)};
    // The hole comes before Y, so its basic stays in the list and the overflow ends it. X, which
    // would follow, leaves no step.
    QTest::newRow("overflow in the Y limits: the whole run")
        << CalculateInputs{.maxHoleDia = u"0.26"_s, .minHoleDia = u"0.25"_s,
                           .maxYDim = u"1+1E999"_s} << Topic::Whole
        << WorkingSteps{S(K::Basic, P::HoleDia, {0.26, 0.25}, 0.255),
                        S(K::OverflowLimits, P::Y, {}, 0, u"1+1E999"_s)};
    // Each deviation fits in a double, but their root is about 2.1E308, which does not. The
    // overflow therefore belongs to the combination, and the step holds both values in place of a
    // text.
    QTest::newRow("overflow in the radial deviation")
        << CalculateInputs{.actualYDim = u"1.5E308"_s, .actualXDim = u"1.5E308"_s}
        << Topic::TruePosition
        << WorkingSteps{S(K::OverflowRadial, {1.5e308, 1.5e308}, 0)};

    // Results an inspector would not accept, explained without changing them: a hole above
    // its max is out of size, and its bonus is more than max - min.
    CalculateInputs oversize = mmcExample(true);
    // 0.2675 is above the maximum of 0.2625. The bonus of 0.02 is kept as calculated, and a
    // further step says that the limits allow no more than 0.2625 - 0.2475 = 0.015.
    oversize.actualHoleDia = u"0.2675"_s;
    // The operand order differs between the steps: out of size has actual, min, max, while the
    // bonus beyond the limits has bonus, max, min.
    QTest::newRow("out of size: bonus beyond the limits") << oversize << Topic::Bonus
        << WorkingSteps{S(K::OutOfSize, {0.2675, 0.2475, 0.2625}, 0.2675),
                        S(K::Bonus, {0.2675, 0.2475}, 0.02),
                        S(K::BonusBeyondLimits, {0.02, 0.2625, 0.2475}, 0.015)};
    // The working over each result says first that the hole is rejected.
    QTest::newRow("out of size: true position") << oversize << Topic::TruePosition
        << WorkingSteps{S(K::OutOfSize, {0.2675, 0.2475, 0.2625}, 0.2675),
                        S(K::Basic, P::Y, {1.005, 0.995}, 1.0),
                        S(K::Deviation, P::Y, {1.003, 1.0}, 0.003),
                        S(K::Basic, P::X, {2.005, 1.995}, 2.0),
                        S(K::Deviation, P::X, {2.004, 2.0}, 0.004),
                        S(K::TruePositionDiameter, {0.003, 0.004}, 0.01),
                        S(K::InTolerance, {0.01, 0.014}, 0.01)};
    CalculateInputs undersize = mmcExample(true);
    undersize.actualHoleDia = u"0.2400"_s;
    // 0.24 - 0.2475 = -0.0075. The difference is shown first, then the step that sets it to 0.
    QTest::newRow("under its minimum: bonus") << undersize << Topic::Bonus
        << WorkingSteps{S(K::OutOfSize, {0.24, 0.2475, 0.2625}, 0.24),
                        S(K::Bonus, {0.24, 0.2475}, -0.0075),
                        S(K::BonusNegative, {-0.0075}, 0)};
    // The position at MMC uses the 0, not the -0.0075. Subtracting the negative value would give
    // 0.0175 and turn a position within 0.014 into one outside it; the allowed value stays 0.014
    // for the same reason.
    QTest::newRow("under its minimum: at MMC") << undersize << Topic::Mmc
        << WorkingSteps{S(K::OutOfSize, {0.24, 0.2475, 0.2625}, 0.24),
                        S(K::TruePositionDiameter, {0.003, 0.004}, 0.01),
                        S(K::Bonus, {0.24, 0.2475}, -0.0075),
                        S(K::BonusNegative, {-0.0075}, 0),
                        S(K::MmcDiameter, {0.01, 0}, 0.01),
                        S(K::InTolerance, {0.01, 0.014}, 0.01),
                        S(K::MmcAllowedDiameter, {0.01, 0.014, 0}, 0.014)};
    // Changed after the rows above were filled, which is fine because each row holds its own copy
    // of the inputs.
    undersize.mmcApplied = false;
    // The size is checked whether MMC is ticked or not, so its step still comes before the one
    // that says why there is no result at MMC.
    QTest::newRow("under its minimum, MMC not ticked: at MMC") << undersize << Topic::Mmc
        << WorkingSteps{S(K::OutOfSize, {0.24, 0.2475, 0.2625}, 0.24), S(K::MmcNotTicked)};
    // The bonus of 0.01 is larger than the position of 0.008, which leaves -0.002, and a position
    // cannot be below 0. The empty tolerance counts as 0, and 0 against 0 is in tolerance, so the
    // limit itself passes.
    QTest::newRow("MMC floored at 0") << CalculateInputs{.minHoleDia = u"0.25"_s,
                                                        .actualHoleDia = u"0.26"_s,
                                                        .actualXDim = u"0.004"_s,
                                                        .diameterMode = true,
                                                        .mmcApplied = true} << Topic::Mmc
        << WorkingSteps{S(K::TruePositionDiameter, {0, 0.004}, 0.008),
                        S(K::Bonus, {0.26, 0.25}, 0.01),
                        S(K::MmcDiameter, {0.008, 0.01}, -0.002),
                        S(K::MmcFloored, {-0.002}, 0),
                        S(K::InTolerance, {0, 0}, 0),
                        S(K::MmcAllowedDiameter, {0.008, 0, 0.01}, 0.01)};

    // Shown steps that do not add up: 0.0000 and 0.0000 give a true position of 0.0001, and a
    // colour decided on unrounded values; said once, at the end.
    QTest::newRow("tiny deviations: rounding note")
        << CalculateInputs{.tolerance = u"0.0001"_s, .actualYDim = u"0.00004"_s,
                           .actualXDim = u"0.00004"_s, .diameterMode = true}
        << Topic::TruePosition
        << WorkingSteps{S(K::ShortCut, P::Y, {0.00004}, 0.00004),
                        S(K::ShortCut, P::X, {0.00004}, 0.00004),
                        S(K::TruePositionDiameter, {0.00004, 0.00004}, 2 * std::sqrt(2) * 0.00004),
                        S(K::OutOfTolerance, {2 * std::sqrt(2) * 0.00004, 0.0001},
                          2 * std::sqrt(2) * 0.00004),
                        S(K::RoundingNote)};
    // clang-format on
}

void tst_Working::steps()
{
    QFETCH(CalculateInputs, inputs);
    QFETCH(Topic, topic);
    QFETCH(WorkingSteps, expected);

    // The second argument is the decimal point used for text. The steps themselves hold numbers,
    // so the tables above do not depend on it.
    const RunExplanation e = explain_run(inputs, u".");
    const WorkingSteps &actual = topic_of(e.working, topic);
    // The counts are compared first, so the loop does not index past the shorter list. It stops at
    // the first step that differs.
    bool equal = actual.size() == expected.size();
    for (qsizetype i = 0; equal && i < actual.size(); ++i)
        equal = same(actual[i], expected[i]);
    // QVERIFY would report no more than a false value, so both lists are printed before it ends
    // the test.
    if (!equal)
        qWarning().noquote() << "actual:\n"
                             << describe(actual) << "\nexpected:\n"
                             << describe(expected);
    QVERIFY(equal);
}

void tst_Working::verdict_data()
{
    QTest::addColumn<CalculateInputs>("inputs");
    QTest::addColumn<Verdict>("verdict");
    // Checked apart from the verdict, since it says why a hole is rejected even where its position
    // would pass.
    QTest::addColumn<bool>("outOfSize");

    CalculateInputs outside = mmcExample(true);
    outside.actualYDim = u"1.006"_s;
    outside.actualXDim = u"2.008"_s; // d = 0.02, at MMC 0.016 > 0.014
    CalculateInputs withinAtMmc = outside;
    // 0.2625 is exactly the maximum and is still in size: the limits belong to the range. It also
    // gives the largest bonus the limits allow.
    withinAtMmc.actualHoleDia = u"0.2625"_s; // bonus 0.015: at MMC 0.005
    CalculateInputs noMmc = outside;
    // Without the bonus 0.02 is held against 0.014 directly.
    noMmc.mmcApplied = false;
    CalculateInputs oversize = mmcExample(true);
    oversize.actualHoleDia = u"0.2675"_s;

    // The position at MMC, 0.006, is what is judged here, against 0.014.
    QTest::newRow("MMC example") << mmcExample(true) << Verdict::InTolerance << false;
    QTest::newRow("out of tolerance at MMC") << outside << Verdict::OutOfTolerance << false;
    QTest::newRow("the bonus decides at MMC") << withinAtMmc << Verdict::InTolerance << false;
    QTest::newRow("without MMC the true position decides")
        << noMmc << Verdict::OutOfTolerance << false;
    // A hole out of size is rejected whatever its position, with MMC ticked or not, over or
    // under its limits.
    QTest::newRow("out of size, position in tolerance") << oversize << Verdict::OutOfSize << true;
    CalculateInputs undersize = mmcExample(true);
    undersize.actualHoleDia = u"0.2400"_s;
    QTest::newRow("under its minimum at MMC") << undersize << Verdict::OutOfSize << true;
    undersize.mmcApplied = false;
    QTest::newRow("under its minimum, MMC not ticked") << undersize << Verdict::OutOfSize << true;
    CalculateInputs oversizeOut = outside;
    // The size comes first: the true position of 0.02 is over 0.014 too, but the verdict names the
    // size.
    oversizeOut.actualHoleDia = u"0.27"_s;
    QTest::newRow("out of size and of tolerance") << oversizeOut << Verdict::OutOfSize << true;
    CalculateInputs noLimits = oversize;
    // The notation in this one field gave both limits, so clearing it removes the minimum as well
    // as the maximum. The same 0.2675 that was rejected above now has nothing to be compared with.
    noLimits.maxHoleDia.clear();
    QTest::newRow("no diameter limits: no size to be out of")
        << noLimits << Verdict::InTolerance << false;
    // A maximum of 1 below a minimum of 2 withholds the result; that is neither in nor out of
    // tolerance, so it has a verdict of its own.
    QTest::newRow("reversed pair: no result")
        << CalculateInputs{.maxYDim = u"1"_s, .minYDim = u"2"_s} << Verdict::NoResult << false;
    // A run that stopped early gives the same verdict as a reversed pair, and explain_run still
    // returns normally.
    QTest::newRow("overflow: no result")
        << CalculateInputs{.actualYDim = u"1E999"_s} << Verdict::NoResult << false;
}

void tst_Working::verdict()
{
    QFETCH(CalculateInputs, inputs);
    QFETCH(Verdict, verdict);
    QFETCH(bool, outOfSize);

    const RunExplanation e = explain_run(inputs, u".");
    QCOMPARE(e.verdict, verdict);
    QCOMPARE(e.outOfSize, outOfSize);
}

void tst_Working::sentences_data()
{
    QTest::addColumn<CalculateInputs>("inputs");
    // The mark used in the expected sentences. It goes both to the run and to the tooltip.
    QTest::addColumn<QString>("decimalPoint");
    QTest::addColumn<Topic>("topic");
    QTest::addColumn<QString>("expected");

    // One sentence for each step, joined by line feeds with none at the end. Numbers have four
    // decimals, so 1.005 reads 1.0050.
    QTest::newRow("true position, diameter zone")
        << mmcExample(true) << u"."_s << Topic::TruePosition
        << u"Basic Y = (1.0050 + 0.9950) / 2 = 1.0000\n"
           "Deviation Y = actual - basic = 1.0030 - 1.0000 = 0.0030\n"
           "Basic X = (2.0050 + 1.9950) / 2 = 2.0000\n"
           "Deviation X = actual - basic = 2.0040 - 2.0000 = 0.0040\n"
           "True position = 2 x sqrt(0.0030² + 0.0040²) = 0.0100 (diameter zone)\n"
           "0.0100 ≤ 0.0140: in tolerance"_s;
    // The inputs are typed with points and the sentences use commas, so reading a number does not
    // depend on the mark chosen for showing it.
    QTest::newRow("at MMC, both readings, decimal comma")
        << mmcExample(true) << u","_s << Topic::Mmc
        << u"True position = 2 x sqrt(0,0030² + 0,0040²) = 0,0100 (diameter zone)\n"
           "Bonus = actual diameter - min diameter = 0,2515 - 0,2475 = 0,0040\n"
           "True position at MMC = true position - bonus = 0,0100 - 0,0040 = 0,0060\n"
           "0,0060 ≤ 0,0140: in tolerance\n"
           "i.e. 0,0100 ≤ allowed 0,0140 + 0,0040 = 0,0180 (tolerance + bonus)"_s;
    // The source is quoted on the first line alone, exactly as typed and not rounded to four
    // decimals, so the user can find it in the field.
    QTest::newRow("basic from the notation")
        << mmcExample(true) << u"."_s << Topic::BasicDia
        << u"Max hole diameter = 0.2525 + 0.0100 = 0.2625 (from 0.2525+.01-.005)\n"
           "Min hole diameter = 0.2525 - 0.0050 = 0.2475\n"
           "Basic hole diameter = (0.2625 + 0.2475) / 2 = 0.2550"_s;

    CalculateInputs outside = mmcExample(false);
    outside.actualYDim = u"0.994"_s;
    outside.actualXDim = u"1.992"_s;
    outside.tolerance = u"0.007"_s;
    // Negative deviations stand in brackets, since -0.0060² without them would read as minus the
    // square. The bonus is halved in the sentence: 0.0100 - 0.0020 = 0.0080 is over 0.0070, just
    // as 0.0100 is over 0.0070 + 0.0020.
    QTest::newRow("radial, out of tolerance at MMC")
        << outside << u"."_s << Topic::Mmc
        << u"True position = sqrt((-0.0060)² + (-0.0080)²) = 0.0100 (radial)\n"
           "Bonus = actual diameter - min diameter = 0.2515 - 0.2475 = 0.0040\n"
           "True position at MMC = true position - bonus / 2 = 0.0100 - 0.0040 / 2 = 0.0080\n"
           "0.0080 > 0.0070: out of tolerance\n"
           "i.e. 0.0100 > allowed 0.0070 + 0.0040 / 2 = 0.0090 (tolerance + bonus / 2)"_s;
    // The sentence begins with the --- of the label and gives both limits, so the user sees which
    // pair to correct.
    QTest::newRow("reversed pair explains its ---")
        << CalculateInputs{.maxYDim = u"1.0"_s, .minYDim = u"1.1"_s} << u"."_s
        << Topic::TruePosition
        << u"---: min Y 1.1000 is greater than max Y 1.0000; there is no result until the "
           "limits are corrected"_s;
    // The product is beyond the range of a double and has no value to show, so the typed
    // expression is quoted. The bonus names Y because that is where the run stopped.
    QTest::newRow("overflow explains its ---")
        << CalculateInputs{.actualYDim = u"2E308*10"_s} << u"."_s << Topic::Bonus
        << u"---: actual Y (2E308*10) gives a value beyond the range of numbers"_s;
    CalculateInputs oversize = mmcExample(true);
    oversize.actualHoleDia = u"0.2675"_s;
    QTest::newRow("bonus beyond the limits")
        << oversize << u"."_s << Topic::Bonus
        << u"Out of size: actual hole diameter 0.2675 is outside its limits 0.2475 to 0.2625, "
           "so the hole is rejected whatever its position\n"
           "Bonus = actual diameter - min diameter = 0.2675 - 0.2475 = 0.0200\n"
           "The bonus 0.0200 is larger than the limits allow: max - min = 0.2625 - 0.2475 = "
           "0.0150"_s;
    // The position is still judged on the last line, although the first has rejected the hole: the
    // two are separate facts, and neither hides the other.
    QTest::newRow("out of size")
        << oversize << u"."_s << Topic::TruePosition
        << u"Out of size: actual hole diameter 0.2675 is outside its limits 0.2475 to 0.2625, "
           "so the hole is rejected whatever its position\n"
           "Basic Y = (1.0050 + 0.9950) / 2 = 1.0000\n"
           "Deviation Y = actual - basic = 1.0030 - 1.0000 = 0.0030\n"
           "Basic X = (2.0050 + 1.9950) / 2 = 2.0000\n"
           "Deviation X = actual - basic = 2.0040 - 2.0000 = 0.0040\n"
           "True position = 2 x sqrt(0.0030² + 0.0040²) = 0.0100 (diameter zone)\n"
           "0.0100 ≤ 0.0140: in tolerance"_s;
    // A negative difference is never called a bonus, nor added as one.
    CalculateInputs undersize = mmcExample(true);
    undersize.actualHoleDia = u"0.2400"_s;
    QTest::newRow("under its minimum: no bonus")
        << undersize << u"."_s << Topic::Bonus
        << u"Out of size: actual hole diameter 0.2400 is outside its limits 0.2475 to 0.2625, "
           "so the hole is rejected whatever its position\n"
           "Actual diameter - min diameter = 0.2400 - 0.2475 = -0.0075, below 0\n"
           "The hole is under its minimum size: it gets no bonus (the bonus counts as 0.0000, "
           "not -0.0075) and is rejected"_s;
    // The position is about 0.000113, which is shown as 0.0001 but is above the tolerance of
    // 0.0001. The line "0.0001 > 0.0001" looks wrong without the closing note.
    QTest::newRow("rounding note")
        << CalculateInputs{.tolerance = u"0.0001"_s,
                           .actualYDim = u"0.00004"_s,
                           .actualXDim = u"0.00004"_s,
                           .diameterMode = true}
        << u"."_s << Topic::TruePosition
        << u"Deviation Y = actual Y = 0.0000 (short-cut method: no Y limits)\n"
           "Deviation X = actual X = 0.0000 (short-cut method: no X limits)\n"
           "True position = 2 x sqrt(0.0000² + 0.0000²) = 0.0001 (diameter zone)\n"
           "0.0001 > 0.0001: out of tolerance\n"
           "Shown values are rounded to four decimals; the results come from the unrounded "
           "values, so the shown steps do not add up exactly"_s;
}

void tst_Working::sentences()
{
    QFETCH(CalculateInputs, inputs);
    QFETCH(QString, decimalPoint);
    QFETCH(Topic, topic);
    QFETCH(QString, expected);

    const RunExplanation e = explain_run(inputs, decimalPoint);
    // Compares the whole text, so a change of wording, spacing or line order in the sentences
    // fails here even if the steps are right.
    QCOMPARE(working_tooltip(topic_of(e.working, topic), decimalPoint), expected);
}

// The explanation's outputs are the window's: its own run, not a copy of the rules.
void tst_Working::explainedRunMatchesTheLabels()
{
    // Two inputs finish and the third overflows, so both branches below are run. The last check
    // takes the first word of the final true position sentence, as in "0.0100 ≤ 0.0140: in
    // tolerance". An input added here must end in such a step; one ending in a rounding note would
    // fail.
    for (const CalculateInputs &in :
         {mmcExample(true), mmcExample(false), CalculateInputs{.actualYDim = u"1E999"_s}}) {
        const RunExplanation e = explain_run(in, u".");
        CalculateOutputs direct;
        try {
            // Given the same inputs and decimal point as the explained run. This call reports an
            // overflow by throwing, where explain_run returns and clears complete.
            direct = calculate_outputs(in, u".");
        } catch (...) {
            // Any exception counts: the explained run must then be incomplete and carry a message.
            // There are no direct outputs to compare, so the loop goes on to the next input.
            QVERIFY(!e.complete);
            QVERIFY(!e.failure.isEmpty());
            continue;
        }
        QVERIFY(e.complete);
        // The texts are compared, not the numbers, so rounding and the --- must agree as well.
        QCOMPARE(e.outputs.holvaneText, direct.holvaneText);
        QCOMPARE(e.outputs.tpmmcText, direct.tpmmcText);
        QCOMPARE(e.outputs.bonusText, direct.bonusText);
        // The deciding shown value is the last true position the working names.
        QCOMPARE(working_step_text(e.working.truePosition.last(), u".").section(u' ', 0, 0),
                 direct.holvaneText);
    }
}

// This main sets up a core application without a GUI, which is enough as the tooltips are plain
// strings here.
QTEST_GUILESS_MAIN(tst_Working)
#include "tst_working.moc"
