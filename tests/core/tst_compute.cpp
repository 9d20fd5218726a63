// SPDX-License-Identifier: MIT
// The true-position computation without a window: limit notation, number format, styles and
// whole runs stated as one table row each.
#include "compute/BoxText.h"
#include "compute/CalculateRun.h"
#include "evaluator/MCPARSER.h"

#include <QtTest>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace holvane;

// Runs the true-position computation on box texts and compares what it would show, from the
// splitting of a limit text up to a complete run. The tables pair CalculateInputs with the
// expected CalculateOutputs, built by small helpers that fill in the labels, styles and flags
// shared by many rows. The smaller tests cover the steps a run rests on: splitting and evaluating
// limits, number format and colour codes. Others check overflow, where the results must already
// read "---" when the exception leaves the run, and the detection of control characters. The
// metatype declarations let these types serve as table columns.
Q_DECLARE_METATYPE(holvane::LimitForm)
Q_DECLARE_METATYPE(holvane::CalculateInputs)
Q_DECLARE_METATYPE(holvane::CalculateOutputs)

// The tables in the _data() functions keep their hand alignment (clang-format off).

namespace {

const QString red = u"Label2Style1"_s;         // result above the tolerance, or "---" on error
const QString blueBox = u"MaxHoleDiaStyle1"_s; // max box holding the notation
const QString redBox = u"MaxYDimStyle1"_s;     // max box of a reversed pair
const QString none = u"---"_s;
const QString zeroMid = u"(0.0000)"_s;

// A run holds one message: when several pairs are reversed, the last in the order hole diameter,
// Y, X supplies it.
const QString diaMessage = u"Error: Min Dia is greater than Max Dia."_s;
const QString yMessage = u"Error: Min Y is greater than Max Y."_s;
const QString xMessage = u"Error: Min X is greater than Max X."_s;

// The help page's full MMC example; the min boxes hold stale texts that a notation pair must
// neither read nor keep ("9" would make the hole-diameter pair reversed if it were read).
CalculateInputs mmcExample(bool diameterMode)
{
    // The limits work out as 0.2525 + 0.01 = 0.2625 and 0.2525 - 0.005 = 0.2475 for the hole, with
    // basics 1 and 2 for Y and X. Designated initializers must follow the order in which
    // CalculateInputs declares its members.
    return {.tolerance = u"0.014"_s,
            .maxHoleDia = u"0.2525+.01-.005"_s,
            .minHoleDia = u"9"_s,
            .maxYDim = u"1.000+-.005"_s,
            .minYDim = u"0.5"_s,
            .maxXDim = u"2.000 +/- .005"_s,
            .minXDim = u""_s,
            .actualHoleDia = u"0.2515"_s,
            .actualYDim = u"1.003"_s,
            .actualXDim = u"2.004"_s,
            .diameterMode = diameterMode,
            .mmcApplied = true};
}

// The arguments are what the mode and the actual Y and X change: the two results and their
// colours. Basics and bonus follow from the limits and the actual hole diameter, so they stay
// fixed here.
CalculateOutputs mmcExampleOutputs(QString holvane, QString holvaneStyle, QString tpmmc,
                                   QString tpmmcStyle)
{
    // The notation sets a blue max box and an emptied min box for all three pairs; the X flag is
    // set although that min box is empty from the start.
    return {.midDiaLabel = u"(0.2550)"_s,
            .midYLabel = u"(1.0000)"_s,
            .midXLabel = u"(2.0000)"_s,
            .holvaneText = holvane,
            .holvaneStyle = holvaneStyle,
            .tpmmcText = tpmmc,
            .tpmmcStyle = tpmmcStyle,
            .bonusText = u"0.0040"_s, // 0.2515 - 0.2475
            .message = {},
            .maxHoleDiaStyle = blueBox,
            .maxYDimStyle = blueBox,
            .maxXDimStyle = blueBox,
            .emptyMinHoleDia = true,
            .emptyMinYDim = true,
            .emptyMinXDim = true};
}

// Every label of a run with no limits: the three basics (0.0000) and no MMC result.
CalculateOutputs noLimits(QString holvane, QString holvaneStyle)
{
    // Members left out keep their defaults: no message, no box styles and no min box to empty.
    // Rows that need one of these change the returned copy.
    return {.midDiaLabel = zeroMid,
            .midYLabel = zeroMid,
            .midXLabel = zeroMid,
            .holvaneText = holvane,
            .holvaneStyle = holvaneStyle,
            .tpmmcText = none,
            .tpmmcStyle = {},
            .bonusText = none};
}

// QCOMPARE returns from this function on a failure, not from its caller, so the caller has to ask
// QTest::currentTestFailed(). A member added to CalculateOutputs goes unchecked in the run tests
// until it gets a line here.
void compareOutputs(const CalculateOutputs &actual, const CalculateOutputs &expected)
{
    QCOMPARE(actual.midDiaLabel, expected.midDiaLabel);
    QCOMPARE(actual.midYLabel, expected.midYLabel);
    QCOMPARE(actual.midXLabel, expected.midXLabel);
    QCOMPARE(actual.holvaneText, expected.holvaneText);
    QCOMPARE(actual.holvaneStyle, expected.holvaneStyle);
    QCOMPARE(actual.tpmmcText, expected.tpmmcText);
    QCOMPARE(actual.tpmmcStyle, expected.tpmmcStyle);
    QCOMPARE(actual.bonusText, expected.bonusText);
    QCOMPARE(actual.message, expected.message);
    QCOMPARE(actual.maxHoleDiaStyle, expected.maxHoleDiaStyle);
    QCOMPARE(actual.maxYDimStyle, expected.maxYDimStyle);
    QCOMPARE(actual.maxXDimStyle, expected.maxXDimStyle);
    QCOMPARE(actual.emptyMinHoleDia, expected.emptyMinHoleDia);
    QCOMPARE(actual.emptyMinYDim, expected.emptyMinYDim);
    QCOMPARE(actual.emptyMinXDim, expected.emptyMinXDim);
}

} // namespace

class tst_Compute : public QObject
{
    Q_OBJECT

private slots:
    void wholeRun_data();
    void wholeRun();
    void splitLimitText_data();
    void splitLimitText();
    void splitEvaluatesNothing();
    void limitPair_data();
    void limitPair();
    void deleteSpaces();
    void strnum_data();
    void strnum();
    void colorCodes_data();
    void colorCodes();
    void overflowPassesThrough_data();
    void overflowPassesThrough();
    void largeDeviationsStayInRange();
    void controlCharacters_data();
    void controlCharacters();
};

void tst_Compute::wholeRun_data()
{
    // clang-format off
    QTest::addColumn<CalculateInputs>("inputs");
    QTest::addColumn<QString>("decimalPoint");
    QTest::addColumn<CalculateOutputs>("expected");

    const QString dot = u"."_s;

    QTest::newRow("all boxes empty") << CalculateInputs{} << dot
                                     << noLimits(u"0.0000"_s, {});
    // Ticking MMC without diameters gives no MMC result: both MMC labels stay at "---" and neither
    // counts as an error.
    QTest::newRow("all boxes empty, both ticked")
        << CalculateInputs{.diameterMode = true, .mmcApplied = true} << dot
        << noLimits(u"0.0000"_s, {});

    // dx = 2 - 2.004, dy = 1 - 1.003: r = 0.005, d = 0.01; bonus 0.004.
    QTest::newRow("MMC example, diameter mode")
        << mmcExample(true) << dot << mmcExampleOutputs(u"0.0100"_s, {}, u"0.0060"_s, {});
    // Radial mode shows r itself and takes off half of the bonus, as the bonus is a diameter:
    // 0.005 - 0.002 = 0.003.
    QTest::newRow("MMC example, radial mode") // 0.005 - 0.004 / 2
        << mmcExample(false) << dot << mmcExampleOutputs(u"0.0050"_s, {}, u"0.0030"_s, {});

    // dx = -0.008, dy = -0.006: r = 0.01, d = 0.02 > 0.014; mmc 0.016 or 0.008.
    CalculateInputs outside = mmcExample(true);
    outside.actualYDim = u"1.006"_s;
    outside.actualXDim = u"2.008"_s;
    QTest::newRow("out of tolerance, diameter mode")
        << outside << dot << mmcExampleOutputs(u"0.0200"_s, red, u"0.0160"_s, red);
    // The tolerance is compared with the value as shown and is not halved: r = 0.01 lies below
    // 0.014 while d = 0.02 was above it, so the same part turns from red to plain.
    outside.diameterMode = false;
    QTest::newRow("out of tolerance, radial mode")
        << outside << dot << mmcExampleOutputs(u"0.0100"_s, {}, u"0.0080"_s, {});

    // The decimal separator affects the output texts alone. The inputs of this row still use
    // points, and the numbers are those of the diameter mode example.
    CalculateOutputs comma = mmcExampleOutputs(u"0,0100"_s, {}, u"0,0060"_s, {});
    comma.midDiaLabel = u"(0,2550)"_s;
    comma.midYLabel = u"(1,0000)"_s;
    comma.midXLabel = u"(2,0000)"_s;
    comma.bonusText = u"0,0040"_s;
    QTest::newRow("MMC example, decimal comma") << mmcExample(true) << u","_s << comma;

    // No limits: the actual Y and X are the deviations themselves; no actual diameter, so
    // no MMC result although MMC is ticked.
    CalculateInputs shortCut{.tolerance = u"0.012"_s,
                             .actualYDim = u"0.003"_s,
                             .actualXDim = u"0.004"_s,
                             .diameterMode = true,
                             .mmcApplied = true};
    // r is the hypotenuse of 0.003 and 0.004, which is 0.005, so d = 0.01 stays under the
    // tolerance of 0.012.
    QTest::newRow("short-cut method, diameter mode")
        << shortCut << dot << noLimits(u"0.0100"_s, {});
    shortCut.diameterMode = false;
    QTest::newRow("short-cut method, radial mode")
        << shortCut << dot << noLimits(u"0.0050"_s, {});

    // dy = 1.000 - 1.003 from the Y basic, dx = 0.004 as typed; bonus 0.245 - 0.25 < 0 is
    // floored inside mmc but shown unfloored.
    QTest::newRow("mixed axes, bonus floored at 0")
        << CalculateInputs{.tolerance = u"0.014"_s,
                           .maxHoleDia = u"0.26"_s,
                           .minHoleDia = u"0.25"_s,
                           .maxYDim = u"1.005"_s,
                           .minYDim = u"0.995"_s,
                           .actualHoleDia = u"0.2450"_s,
                           .actualYDim = u"1.003"_s,
                           .actualXDim = u"0.004"_s,
                           .diameterMode = true,
                           .mmcApplied = true}
        << dot
        << CalculateOutputs{.midDiaLabel = u"(0.2550)"_s,
                            .midYLabel = u"(1.0000)"_s,
                            .midXLabel = zeroMid,
                            .holvaneText = u"0.0100"_s,
                            .tpmmcText = u"0.0100"_s,
                            .bonusText = u"-0.0050"_s};

    // The pair is not given, but MMC needs only the minimum: 0.01 - (0.2515 - 0.25).
    QTest::newRow("MMC from the minimum alone")
        << CalculateInputs{.tolerance = u"0.012"_s,
                           .minHoleDia = u"0.25"_s,
                           .actualHoleDia = u"0.2515"_s,
                           .actualYDim = u"0.003"_s,
                           .actualXDim = u"0.004"_s,
                           .diameterMode = true,
                           .mmcApplied = true}
        << dot
        << CalculateOutputs{.midDiaLabel = zeroMid,
                            .midYLabel = zeroMid,
                            .midXLabel = zeroMid,
                            .holvaneText = u"0.0100"_s,
                            .tpmmcText = u"0.0085"_s,
                            .bonusText = u"0.0015"_s};

    // Both diameters are there and would give a bonus of 0.0015, but without the tick the MMC
    // result and the bonus stay at "---". The deviation is 2 * 0.004 = 0.008.
    QTest::newRow("MMC not ticked")
        << CalculateInputs{.tolerance = u"0.012"_s,
                           .minHoleDia = u"0.25"_s,
                           .actualHoleDia = u"0.2515"_s,
                           .actualXDim = u"0.004"_s,
                           .diameterMode = true}
        << dot << noLimits(u"0.0080"_s, {});

    // Bonus 0.26 - 0.25 = 0.01 exceeds the deviation: mmc floored to 0, which is not above
    // an empty (0) tolerance, while d = 0.008 is.
    CalculateInputs floored{.minHoleDia = u"0.25"_s,
                            .actualHoleDia = u"0.26"_s,
                            .actualXDim = u"0.004"_s,
                            .diameterMode = true,
                            .mmcApplied = true};
    // The two results are coloured independently: the position is red because 0.008 is above 0,
    // the MMC value plain because 0 is not. The bonus is shown in full although not all of it was
    // used.
    CalculateOutputs flooredOut{.midDiaLabel = zeroMid,
                                .midYLabel = zeroMid,
                                .midXLabel = zeroMid,
                                .holvaneText = u"0.0080"_s,
                                .holvaneStyle = red,
                                .tpmmcText = u"0.0000"_s,
                                .tpmmcStyle = {},
                                .bonusText = u"0.0100"_s};
    QTest::newRow("empty tolerance, mmc floored to 0, diameter mode")
        << floored << dot << flooredOut;
    // Half of the bonus is 0.005, still more than r, so the MMC value is 0 again and just the
    // position's text changes.
    floored.diameterMode = false; // r - bonus / 2 = 0.004 - 0.005
    flooredOut.holvaneText = u"0.0040"_s;
    QTest::newRow("empty tolerance, mmc floored to 0, radial mode")
        << floored << dot << flooredOut;

    // One reversed pair blocks both results and turns them red, even though Y and X are fine and
    // the MMC inputs are present.
    QTest::newRow("reversed hole-diameter pair")
        << CalculateInputs{.maxHoleDia = u"0.250"_s,
                           .minHoleDia = u"0.260"_s,
                           .actualHoleDia = u"0.2515"_s,
                           .diameterMode = true,
                           .mmcApplied = true}
        << dot
        << CalculateOutputs{.midDiaLabel = zeroMid,
                            .midYLabel = zeroMid,
                            .midXLabel = zeroMid,
                            .holvaneText = none,
                            .holvaneStyle = red,
                            .tpmmcText = none,
                            .tpmmcStyle = red,
                            .bonusText = u"-0.0085"_s, // written as without the error
                            .message = diaMessage,
                            .maxHoleDiaStyle = redBox};

    // The other pairs still show their basics; the last pair in error gives the message.
    const CalculateInputs diaAndX{.maxHoleDia = u"0.250"_s,
                                  .minHoleDia = u"0.260"_s,
                                  .maxYDim = u"1.005"_s,
                                  .minYDim = u"0.995"_s,
                                  .maxXDim = u"2.0"_s,
                                  .minXDim = u"2.1"_s,
                                  .diameterMode = true};
    // The Y pair between the two reversed ones keeps its basic, (1.005 + 0.995) / 2 = 1, while the
    // reversed pairs show zero. Both of their max boxes turn red, not just the one the message
    // names.
    const CalculateOutputs diaAndXOut{.midDiaLabel = zeroMid,
                                      .midYLabel = u"(1.0000)"_s,
                                      .midXLabel = zeroMid,
                                      .holvaneText = none,
                                      .holvaneStyle = red,
                                      .tpmmcText = none,
                                      .tpmmcStyle = red,
                                      .bonusText = none,
                                      .message = xMessage,
                                      .maxHoleDiaStyle = redBox,
                                      .maxXDimStyle = redBox};
    QTest::newRow("hole-diameter and X pairs reversed") << diaAndX << dot << diaAndXOut;

    // Y becomes reversed, 1.005 against 1.1, and X becomes valid with the basic (2.0 + 1.9) / 2 =
    // 1.95. The message therefore moves to Y, which comes after the hole diameter.
    CalculateInputs diaAndY = diaAndX;
    diaAndY.minYDim = u"1.1"_s;
    diaAndY.minXDim = u"1.9"_s;
    CalculateOutputs diaAndYOut = diaAndXOut;
    diaAndYOut.midYLabel = zeroMid;
    diaAndYOut.midXLabel = u"(1.9500)"_s;
    diaAndYOut.message = yMessage;
    diaAndYOut.maxYDimStyle = redBox;
    // The X box was red in the copied outputs and has to lose that style, as its pair is now in
    // order.
    diaAndYOut.maxXDimStyle.clear();
    QTest::newRow("hole-diameter and Y pairs reversed") << diaAndY << dot << diaAndYOut;

    // 1 + -0.01 and 1 - -0.01: a notation can reverse a pair too; red wins over blue and the
    // min box is still emptied.
    QTest::newRow("reversed pair from the notation")
        << CalculateInputs{.maxYDim = u"1+--.01"_s, .minYDim = u"0.5"_s}
        << dot
        << CalculateOutputs{.midDiaLabel = zeroMid,
                            .midYLabel = zeroMid,
                            .midXLabel = zeroMid,
                            .holvaneText = none,
                            .holvaneStyle = red,
                            .tpmmcText = none,
                            .tpmmcStyle = red,
                            .bonusText = none,
                            .message = yMessage,
                            .maxYDimStyle = redBox,
                            .emptyMinYDim = true};

    // Equal limits form a given pair, so its basic 1 is subtracted from the actual 1 and the
    // deviation is 0. Were the pair taken as not given, the actual 1 itself would be the
    // deviation.
    CalculateOutputs equalOut = noLimits(u"0.0000"_s, {});
    equalOut.midYLabel = u"(1.0000)"_s;
    QTest::newRow("equal limits are no error")
        << CalculateInputs{.maxYDim = u"1.000"_s, .minYDim = u"1.000"_s, .actualYDim = u"1"_s}
        << dot << equalOut;

    // 0 is below 0.25, yet this is no reversed pair: a limit that is not above 0 makes the pair
    // not given, and the order is not judged.
    QTest::newRow("limit of 0 leaves the pair not given")
        << CalculateInputs{.maxHoleDia = u"0"_s, .minHoleDia = u"0.25"_s} << dot
        << noLimits(u"0.0000"_s, {});

    // 0.25 and 0.5 are exact in binary, so the equality is a true one and the row shows that red
    // needs a value strictly above the tolerance.
    QTest::newRow("value equal to the tolerance is not red") // d = 2 * 0.25
        << CalculateInputs{.tolerance = u"0.5"_s,
                           .actualYDim = u"0"_s,
                           .actualXDim = u"0.25"_s,
                           .diameterMode = true}
        << dot << noLimits(u"0.5000"_s, {});

    // No bonus (0.25 - 0.25): mmc = d = 0.5, equal to the tolerance on both labels.
    QTest::newRow("MMC value equal to the tolerance is not red")
        << CalculateInputs{.tolerance = u"0.5"_s,
                           .minHoleDia = u"0.25"_s,
                           .actualHoleDia = u"0.25"_s,
                           .actualXDim = u"0.25"_s,
                           .diameterMode = true,
                           .mmcApplied = true}
        << dot
        << CalculateOutputs{.midDiaLabel = zeroMid,
                            .midYLabel = zeroMid,
                            .midXLabel = zeroMid,
                            .holvaneText = u"0.5000"_s,
                            .tpmmcText = u"0.5000"_s,
                            .bonusText = u"0.0000"_s};

    // MMC counts only with both the actual and the minimum diameter strictly above 0.
    QTest::newRow("MMC needs an actual diameter above 0")
        << CalculateInputs{.minHoleDia = u"0.25"_s,
                           .actualHoleDia = u"0"_s,
                           .diameterMode = true,
                           .mmcApplied = true}
        << dot << noLimits(u"0.0000"_s, {});
    // A minimum of 0 would otherwise give a bonus of 0.25; instead both MMC labels stay at "---".
    QTest::newRow("MMC needs a minimum diameter above 0")
        << CalculateInputs{.minHoleDia = u"0"_s,
                           .actualHoleDia = u"0.25"_s,
                           .diameterMode = true,
                           .mmcApplied = true}
        << dot << noLimits(u"0.0000"_s, {});

    // d = 0.00002 reads 0.0000 but is above 0.00001; in radial mode r equals it.
    CalculateInputs tiny{.tolerance = u"0.00001"_s,
                         .actualYDim = u"0"_s,
                         .actualXDim = u"0.00001"_s,
                         .diameterMode = true};
    // The label reads 0.0000 and is still red, because the comparison uses 0.00002 and not the
    // rounded text.
    QTest::newRow("colour follows the unrounded value")
        << tiny << dot << noLimits(u"0.0000"_s, red);
    tiny.diameterMode = false;
    QTest::newRow("radial value equal to the tolerance")
        << tiny << dot << noLimits(u"0.0000"_s, {});

    // An empty tolerance counts as 0, so it does not switch the check off: d = 2 * 0.004 = 0.008
    // is above it.
    QTest::newRow("empty tolerance, result above 0 is red")
        << CalculateInputs{.actualXDim = u"0.004"_s, .diameterMode = true} << dot
        << noLimits(u"0.0080"_s, red);

    // "-0.25" is the minus form with an empty nominal: max 0, min -0.25, not given, and the
    // min box's own "0.3" is neither read nor kept. A minimum of -0.25 gives no MMC result.
    CalculateOutputs leadingMinus = noLimits(u"0.0040"_s, {});
    // A notation styles the max box and empties the min box even when its limits do not make a
    // given pair. The deviation is then X as typed, shown as r = 0.004 because the mode is radial.
    leadingMinus.maxHoleDiaStyle = blueBox;
    leadingMinus.emptyMinHoleDia = true;
    QTest::newRow("leading minus in a max box")
        << CalculateInputs{.tolerance = u"0.014"_s,
                           .maxHoleDia = u"-0.25"_s,
                           .minHoleDia = u"0.3"_s,
                           .actualHoleDia = u"0.25"_s,
                           .actualXDim = u"0.004"_s,
                           .mmcApplied = true}
        << dot << leadingMinus;

    // "-0.25+0.01": plus form, max -0.24 and min -0.25, not given: dy is ActualYDim itself.
    CalculateOutputs minusPlus = noLimits(u"0.0100"_s, {});
    // With no basic to subtract, 0.003 and 0.004 give r = 0.005 and d = 0.01, which is under
    // 0.012.
    minusPlus.maxYDimStyle = blueBox;
    minusPlus.emptyMinYDim = true;
    QTest::newRow("leading minus, plus form")
        << CalculateInputs{.tolerance = u"0.012"_s,
                           .maxYDim = u"-0.25+0.01"_s,
                           .minYDim = u"0.5"_s,
                           .actualYDim = u"0.003"_s,
                           .actualXDim = u"0.004"_s,
                           .diameterMode = true}
        << dot << minusPlus;

    // A bonus a hair under zero rounds to 0.0000 and is written without a sign.
    QTest::newRow("tiny negative bonus")
        << CalculateInputs{.minHoleDia = u"0.25001"_s,
                           .actualHoleDia = u"0.25"_s,
                           .diameterMode = true,
                           .mmcApplied = true}
        << dot
        << CalculateOutputs{.midDiaLabel = zeroMid,
                            .midYLabel = zeroMid,
                            .midXLabel = zeroMid,
                            .holvaneText = u"0.0000"_s,
                            .tpmmcText = u"0.0000"_s,
                            .bonusText = u"0.0000"_s};
    // clang-format on
}

// Checks a table row twice: with its inputs as typed, then with the min boxes emptied that the
// first run asked to empty. Both runs must give the same outputs, the emptying flags included, as
// the notation that sets them stays in the max box.
void tst_Compute::wholeRun()
{
    QFETCH(CalculateInputs, inputs);
    QFETCH(QString, decimalPoint);
    QFETCH(CalculateOutputs, expected);

    const CalculateOutputs first = calculate_outputs(inputs, decimalPoint);
    compareOutputs(first, expected);
    // A failed comparison has just left compareOutputs, so the test must stop here itself; going
    // on would build the second run on flags already known to differ.
    if (QTest::currentTestFailed())
        return;

    // Emptying a min box re-runs the computation on the emptied boxes; that nested run
    // must show the same, or the display would depend on the order of the writes.
    CalculateInputs emptied = inputs;
    // Boxes without the flag keep their text. A plain pair still needs its min box, and clearing
    // it would change the limits.
    if (first.emptyMinHoleDia)
        emptied.minHoleDia.clear();
    if (first.emptyMinYDim)
        emptied.minYDim.clear();
    if (first.emptyMinXDim)
        emptied.minXDim.clear();
    compareOutputs(calculate_outputs(emptied, decimalPoint), expected);
}

// Pins how a max box text is cut into pieces. Blanks and slashes go first; then "+-" gives the
// symmetric form. Otherwise the first plus sign splits the text, and a minus after it makes the
// form two-sided. With no plus the first minus splits, and with no sign the text is plain.
void tst_Compute::splitLimitText_data()
{
    // clang-format off
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<LimitForm>("form");
    QTest::addColumn<QString>("nominal");
    QTest::addColumn<QString>("plus");
    QTest::addColumn<QString>("minus");

    using F = LimitForm;
    // The plain form keeps the whole text as the nominal and leaves both deviations empty.
    QTest::newRow("plain") << u"0.26"_s << F::Plain << u"0.26"_s << QString() << QString();
    QTest::newRow("empty") << QString() << F::Plain << QString() << QString() << QString();
    QTest::newRow("blanks only") << u"   "_s << F::Plain << QString() << QString() << QString();
    // The symmetric form stores its one deviation in plus and leaves minus empty, so code that
    // reads minus has to look at the form first.
    QTest::newRow("symmetric") << u"0.25+-.005"_s << F::Symmetric << u"0.25"_s << u".005"_s
                               << QString();
    QTest::newRow("symmetric with blanks and slash")
        << u"2.000 +/- .005"_s << F::Symmetric << u"2.000"_s << u".005"_s << QString();
    // Either slash vanishes before the signs are looked at, so "+/-" and "+\-" both turn into
    // "+-".
    QTest::newRow("symmetric with backslash")
        << u"0.25+\\-.005"_s << F::Symmetric << u"0.25"_s << u".005"_s << QString();
    QTest::newRow("symmetric, empty deviation")
        << u"0.25+-"_s << F::Symmetric << u"0.25"_s << QString() << QString();
    QTest::newRow("two-sided") << u"0.2525+.01-.005"_s << F::TwoSided << u"0.2525"_s << u".01"_s
                               << u".005"_s;
    QTest::newRow("plus") << u"0.25+.01"_s << F::Plus << u"0.25"_s << u".01"_s << QString();
    // The plus sign is looked for before any minus. The leading minus thus stays in the nominal
    // and the text is not cut as a minus form.
    QTest::newRow("minus before plus is the plus form")
        << u"-0.25+0.01"_s << F::Plus << u"-0.25"_s << u"0.01"_s << QString();
    QTest::newRow("minus") << u"0.25-.01"_s << F::Minus << u"0.25"_s << QString() << u".01"_s;
    // The minus stands at the very start, which leaves the nominal empty and makes 0.25 the
    // deviation. A max box therefore cannot hold a plain negative number.
    QTest::newRow("leading minus") << u"-0.25"_s << F::Minus << QString() << QString()
                                   << u"0.25"_s;
    // The sign of an exponent is no exception: the text is cut there, and "1E" is left as a
    // nominal that is not a number.
    QTest::newRow("exponent split at its minus")
        << u"1E-3"_s << F::Minus << u"1E"_s << QString() << u"3"_s;
    QTest::newRow("exponent split at its plus")
        << u"1E+3"_s << F::Plus << u"1E"_s << u"3"_s << QString();
    QTest::newRow("slash removed") << u"1/2"_s << F::Plain << u"12"_s << QString() << QString();
    QTest::newRow("later plus stays inside a piece")
        << u"0.25+.01+.02"_s << F::Plus << u"0.25"_s << u".01+.02"_s << QString();
    // Just the first minus after the plus divides. The second stays in the piece, which is
    // evaluated later as the expression .005 - .001.
    QTest::newRow("later minus stays inside a piece")
        << u"0.25+.01-.005-.001"_s << F::TwoSided << u"0.25"_s << u".01"_s << u".005-.001"_s;
    QTest::newRow("later plus after a minus stays in the nominal")
        << u"0.25-.01+.02"_s << F::Plus << u"0.25-.01"_s << u".02"_s << QString();
    // The cut falls inside the parentheses and leaves two pieces with unbalanced ones. The split
    // does not report it; limitPair_data() shows what such pieces evaluate to.
    QTest::newRow("parentheses do not protect a sign")
        << u"(0.2+0.05)+.01"_s << F::Plus << u"(0.2"_s << u"0.05)+.01"_s << QString();
    // clang-format on
}

// Also checks that notation() is true for each form other than Plain.
void tst_Compute::splitLimitText()
{
    QFETCH(QString, maxText);
    QFETCH(LimitForm, form);
    QFETCH(QString, nominal);
    QFETCH(QString, plus);
    QFETCH(QString, minus);

    const LimitSplit split = split_limit_text(maxText);
    QCOMPARE(split.form, form);
    QCOMPARE(split.nominal, nominal);
    QCOMPARE(split.plus, plus);
    QCOMPARE(split.minus, minus);
    QCOMPARE(split.notation(), form != LimitForm::Plain);
}

void tst_Compute::splitEvaluatesNothing()
{
    // The window styles the max box between the split and the evaluation, so that a text
    // that overflows still leaves a notation box blue: the split must not evaluate.
    LimitSplit split;
    // QFAIL in the handler marks the test failed and returns. Without the handler an exception
    // would leave the slot and not be reported as a plain failure of this step.
    try {
        split = split_limit_text(u"1E999+1"_s);
    } catch (...) {
        QFAIL("split_limit_text evaluated a piece");
    }
    QCOMPARE(split.form, LimitForm::Plus);
    // The same split raises the overflow once it is evaluated, which proves that the text was a
    // fitting one for the check above. The empty second argument is the min box, which a notation
    // does not need.
    QVERIFY_THROWS_EXCEPTION(MCPARSER::FloatingPointOverflow,
                             evaluate_limit_pair(split, QString()));
}

// Gives the limits, the state and the basic for a pair of box texts. In the rows a pair is given
// when both limits are above 0, and in error when it is given with max below min. The basic is the
// midpoint of a given pair in order, and 0 otherwise.
void tst_Compute::limitPair_data()
{
    // clang-format off
    QTest::addColumn<QString>("maxText");
    QTest::addColumn<QString>("minText");
    QTest::addColumn<LimitForm>("form");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("min");
    QTest::addColumn<bool>("given");
    QTest::addColumn<bool>("inError");
    QTest::addColumn<double>("basic");

    using F = LimitForm;
    const QString empty;
    // The nominal plus 0.01 and minus 0.005 gives 0.2625 and 0.2475, whose midpoint is 0.255. With
    // unequal deviations the basic is not the nominal 0.2525.
    QTest::newRow("two-sided hole diameter")
        << u"0.2525+.01-.005"_s << empty << F::TwoSided << 0.2625 << 0.2475 << true << false
        << 0.255;
    QTest::newRow("two-sided Y") << u"1.5+.01-.005"_s << empty << F::TwoSided << 1.51 << 1.495
                                 << true << false << 1.5025;
    QTest::newRow("symmetric with blanks and slash")
        << u"2.000 +/- .005"_s << empty << F::Symmetric << 2.005 << 1.995 << true << false
        << 2.0;
    // An empty deviation reads as 0, so both limits equal the nominal and the pair is still given.
    QTest::newRow("symmetric, empty deviation")
        << u"0.25+-"_s << empty << F::Symmetric << 0.25 << 0.25 << true << false << 0.25;
    QTest::newRow("plus") << u"0.25+.01"_s << empty << F::Plus << 0.26 << 0.25 << true << false
                          << 0.255;
    QTest::newRow("minus") << u"0.25-.01"_s << empty << F::Minus << 0.25 << 0.24 << true
                           << false << 0.245;
    // 9 is above the maximum of 0.26 and would put the pair in error if the min box were read.
    QTest::newRow("notation does not read the min box")
        << u"0.25+.01"_s << u"9"_s << F::Plus << 0.26 << 0.25 << true << false << 0.255;
    // The empty nominal reads as 0: max is 0 and min 0 - 0.25 = -0.25. Neither is above 0, so the
    // pair is not given, and the 0.3 of the min box plays no part.
    QTest::newRow("leading minus") << u"-0.25"_s << u"0.3"_s << F::Minus << 0.0 << -0.25
                                   << false << false << 0.0;
    QTest::newRow("leading minus, plus form") << u"-0.25+0.01"_s << empty << F::Plus << -0.24
                                              << -0.25 << false << false << 0.0;
    // "1E" alone is no number (0); the min is that minus 3.
    QTest::newRow("exponent split at its minus")
        << u"1E-3"_s << empty << F::Minus << 0.0 << -3.0 << false << false << 0.0;
    QTest::newRow("slash removed in both boxes") // 12 and 14: reversed
        << u"1/2"_s << u"1/4"_s << F::Plain << 12.0 << 14.0 << true << true << 0.0;
    // The deviation is evaluated as a whole, .01 + .02 = .03, so max is 0.28 and the basic (0.28 +
    // 0.25) / 2 = 0.265.
    QTest::newRow("later plus inside a piece")
        << u"0.25+.01+.02"_s << empty << F::Plus << 0.28 << 0.25 << true << false << 0.265;
    // The minus piece is .005 - .001 = .004, so min is 0.25 - 0.004 = 0.246. Taking both numbers
    // off one after the other would give 0.244.
    QTest::newRow("later minus inside a piece") << u"0.25+.01-.005-.001"_s << empty
                                                << F::TwoSided << 0.26 << 0.246 << true
                                                << false << 0.253;
    // The nominal is 0.5 * 2 = 1 and the deviation SQRT(0.0001) = 0.01: each piece goes through
    // the expression evaluator, not through a plain number reader.
    QTest::newRow("pieces are expressions") << u"0.5*2+SQRT(0.0001)"_s << empty << F::Plus
                                            << 1.01 << 1.0 << true << false << 1.005;
    QTest::newRow("sign inside parentheses still splits") // "(0.2" and "0.05)+.01" are 0
        << u"(0.2+0.05)+.01"_s << empty << F::Plus << 0.0 << 0.0 << false << false << 0.0;
    // Both pieces are empty and read as 0. The min box's 1 is not used, because the text is a
    // notation even without a number in it.
    QTest::newRow("empty pieces") << u"+-"_s << u"1"_s << F::Symmetric << 0.0 << 0.0 << false
                                  << false << 0.0;
    QTest::newRow("plain pair")
        << u"0.26"_s << u"0.25"_s << F::Plain << 0.26 << 0.25 << true << false << 0.255;
    // Blanks are dropped inside the number as well, so " 0.2 5" reads as 0.25.
    QTest::newRow("plain min with blanks")
        << u"0.26"_s << u" 0.2 5"_s << F::Plain << 0.26 << 0.25 << true << false << 0.255;
    QTest::newRow("equal limits")
        << u"1.000"_s << u"1.000"_s << F::Plain << 1.0 << 1.0 << true << false << 1.0;
    // A reversed pair is both given and in error, and its basic is 0 rather than the midpoint
    // 0.255.
    QTest::newRow("reversed plain pair")
        << u"0.250"_s << u"0.260"_s << F::Plain << 0.25 << 0.26 << true << true << 0.0;
    QTest::newRow("max 0 with min above 0")
        << u"0"_s << u"0.25"_s << F::Plain << 0.0 << 0.25 << false << false << 0.0;
    QTest::newRow("negative min") << u"0.25"_s << u"-0.25"_s << F::Plain << 0.25 << -0.25
                                  << false << false << 0.0;
    // clang-format on
}

// The doubles are compared by QCOMPARE, which allows a tiny relative difference, so sums such as
// 0.2525 + 0.01 need not match to the last bit. Where 0 is expected the result has to be exactly
// 0.
void tst_Compute::limitPair()
{
    QFETCH(QString, maxText);
    QFETCH(QString, minText);
    QFETCH(LimitForm, form);
    QFETCH(double, max);
    QFETCH(double, min);
    QFETCH(bool, given);
    QFETCH(bool, inError);
    QFETCH(double, basic);

    const LimitPair pair = read_limit_pair(maxText, minText);
    QCOMPARE(pair.form, form);
    QCOMPARE(pair.max, max);
    QCOMPARE(pair.min, min);
    QCOMPARE(pair.given(), given);
    QCOMPARE(pair.inError(), inError);
    QCOMPARE(pair.basic(), basic);
}

void tst_Compute::deleteSpaces()
{
    // Drops the blanks at the ends and inside together with the slash, which leaves the "+-" that
    // the split looks for.
    QCOMPARE(delete_spaces(u" 0.25 +/- .005 "_s), u"0.25+-.005"_s);
    QCOMPARE(delete_spaces(u"0.25+\\-.005"_s), u"0.25+-.005"_s);
    // A slash is removed and not taken as a division, so a fraction typed into a limit box becomes
    // the number 12.
    QCOMPARE(delete_spaces(u"1/2"_s), u"12"_s);
    QCOMPARE(delete_spaces(u"/\\ /"_s), QString());
    // Only the blank U+0020: a tab or no-break space stays for the evaluator to reject.
    QCOMPARE(delete_spaces(u"1\t2\u00a03"_s), u"1\t2\u00a03"_s);
}

// Fixes the output format: four decimals, no grouping, no exponent and the separator handed in.
// Rounding goes by the binary value of the double, and a result that rounds to zero carries no
// minus sign.
void tst_Compute::strnum_data()
{
    // clang-format off
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("decimalPoint");
    QTest::addColumn<QString>("expected");

    const QString dot = u"."_s;
    QTest::newRow("zero") << 0.0 << dot << u"0.0000"_s;
    // A negative zero would print with its sign unless the sign were removed.
    QTest::newRow("negative zero") << -0.0 << dot << u"0.0000"_s;
    QTest::newRow("four decimals") << 0.01 << dot << u"0.0100"_s;
    QTest::newRow("no digit grouping") << 1234567.5 << dot << u"1234567.5000"_s;
    // A format that turned to an exponent for large values would fail here; all 21 digits before
    // the point are expected.
    QTest::newRow("large value") << 1e20 << dot << u"100000000000000000000.0000"_s;
    QTest::newRow("negative") << -0.005 << dot << u"-0.0050"_s;
    QTest::newRow("rounded up") << 0.12346 << dot << u"0.1235"_s;
    QTest::newRow("rounded down") << 0.12344 << dot << u"0.1234"_s;
    // The carry runs through all the decimals into the integer part.
    QTest::newRow("carry into the units") << 0.99996 << dot << u"1.0000"_s;
    // 0.00005 is stored a little above the half: up.
    QTest::newRow("binary value above the half") << 0.00005 << dot << u"0.0001"_s;
    // 1/32 and 3/32 are exact halves at the fifth decimal: to the even digit.
    QTest::newRow("exact tie to even, down") << 0.03125 << dot << u"0.0312"_s;
    // 0.09375 lies exactly between 0.0937 and 0.0938, and the even last digit is the 8. The row
    // before, between 0.0312 and 0.0313, goes down by the same rule.
    QTest::newRow("exact tie to even, up") << 0.09375 << dot << u"0.0938"_s;
    // The sign depends on the rounded text: -0.00001 loses it, while -0.00006 in the next row
    // rounds to -0.0001 and keeps it.
    QTest::newRow("negative rounding to zero has no sign") << -0.00001 << dot << u"0.0000"_s;
    QTest::newRow("negative rounding away from zero") << -0.00006 << dot << u"-0.0001"_s;
    QTest::newRow("decimal comma") << 0.01 << u","_s << u"0,0100"_s;
    QTest::newRow("negative with decimal comma") << -1.5 << u","_s << u"-1,5000"_s;
    // The separator is a text from outside and need not be ASCII; the digits stay ASCII whichever
    // separator is given.
    QTest::newRow("Arabic decimal separator") << 2.25 << u"\u066b"_s << u"2\u066b2500"_s;
    // clang-format on
}

void tst_Compute::strnum()
{
    QFETCH(double, x);
    QFETCH(QString, decimalPoint);
    QFETCH(QString, expected);

    // The test class has a slot called strnum, which hides the function inside its members, so the
    // namespace must be written out.
    QCOMPARE(holvane::strnum(x, decimalPoint), expected);
    // The label of a basic is the same text in parentheses, so its format follows strnum in each
    // row.
    QCOMPARE(strnumMid(x, decimalPoint), u'(' + expected + u')');
}

// Keeps apart a code that sets the default look, an empty style, and a code that leaves the look
// as it is, no style at all. Both rows have an empty style text, so the changes column tells them
// apart.
void tst_Compute::colorCodes_data()
{
    // clang-format off
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QString>("style");

    QTest::newRow("1: red text") << 1 << true << redBox;
    QTest::newRow("2: blue text") << 2 << true << blueBox;
    QTest::newRow("3: default look") << 3 << true << QString();
    QTest::newRow("0: unchanged") << 0 << false << QString();
    QTest::newRow("4: unchanged") << 4 << false << QString();
    QTest::newRow("-1: unchanged") << -1 << false << QString();
    // clang-format on
}

void tst_Compute::colorCodes()
{
    QFETCH(int, code);
    QFETCH(bool, changes);
    QFETCH(QString, style);

    const std::optional<QStringView> result = style_for_color_code(code);
    QCOMPARE(result.has_value(), changes);
    // Reading the value is allowed just when there is one; for the unchanged codes the has_value()
    // check above is the whole test.
    if (result)
        QCOMPARE(result->toString(), style);
}

void tst_Compute::overflowPassesThrough_data()
{
    // clang-format off
    QTest::addColumn<CalculateInputs>("inputs");

    // The number itself is too large for a double, so its evaluation already raises the overflow.
    QTest::newRow("tolerance beyond the double range") << CalculateInputs{.tolerance = u"1E999"_s};
    // Each factor fits a double, but the product 1E400 does not, so the arithmetic has to be
    // checked as well as the numbers read.
    QTest::newRow("tolerance product overflows")
        << CalculateInputs{.tolerance = u"1E200*1E200"_s};
    QTest::newRow("plain max box") << CalculateInputs{.maxHoleDia = u"2E308"_s};
    // The max box is plain here, so the min box is evaluated; a notation would have left it
    // unread.
    QTest::newRow("plain min box")
        << CalculateInputs{.maxYDim = u"1"_s, .minYDim = u"1E999"_s};
    QTest::newRow("notation piece") << CalculateInputs{.maxXDim = u"1+1E999"_s};
    QTest::newRow("actual box") << CalculateInputs{.actualXDim = u"1E999"_s};
    // The pieces are in range; the limit made from them is not.
    QTest::newRow("max from the plus form")
        << CalculateInputs{.maxHoleDia = u"1.7E308+1.7E308"_s};
    QTest::newRow("min from the symmetric form") // 1.7E308 - (-1.7E308)
        << CalculateInputs{.maxYDim = u"1.7E308+--1.7E308"_s};
    // The maximum, -1.7E308 + 0, is in range, while the minimum is -1.7E308 - 1.7E308 = -3.4E308.
    QTest::newRow("min from the two-sided form")
        << CalculateInputs{.maxXDim = u"-1.7E308+0-1.7E308"_s};
    QTest::newRow("deviation from the basic") // 1.7E308 - (-1.7E308)
        << CalculateInputs{.maxXDim = u"1.7E308"_s,
                           .minXDim = u"1.7E308"_s,
                           .actualXDim = u"-1.7E308"_s};
    // Each deviation fits a double, but r = 1.5E308 * sqrt(2), about 2.12E308, exceeds the largest
    // one, about 1.8E308.
    QTest::newRow("radial deviation") << CalculateInputs{.actualYDim = u"1.5E308"_s,
                                                         .actualXDim = u"1.5E308"_s};
    // d = 2r is stored in either mode.
    QTest::newRow("diameter value, radial mode") << CalculateInputs{.actualXDim = u"1.7E308"_s};
    // The difference is 3.4E308. It overflows although MMC is not ticked, so the tick does not
    // hold back this subtraction.
    QTest::newRow("bonus difference")
        << CalculateInputs{.minHoleDia = u"-1.7E308"_s, .actualHoleDia = u"1.7E308"_s};
    // clang-format on
}

void tst_Compute::overflowPassesThrough()
{
    QFETCH(CalculateInputs, inputs);

    // The recorder starts from the outputs of a good run, as the window holds them before the
    // box that overflows is typed: none of them may stay on show as the new run's results.
    OutputsRecorder recorder;
    // The good run leaves 0.0100, 0.0060 and 0.0040 with plain styles in the recorder, all unlike
    // the values checked at the end. Starting from default outputs would not show whether a run
    // replaces old results.
    recorder.outputs = calculate_outputs(mmcExample(true), u".");
    try {
        // The recorder is filled while the run goes on, so it can be looked at after the
        // exception; a returned value would be lost. The QFAIL below is reached if nothing was
        // thrown.
        calculate_run(inputs, u".", recorder);
        QFAIL("no overflow raised");
    } catch (const MCPARSER::FloatingPointOverflow &error) {
        QCOMPARE(std::strcmp(error.what(), "Floating point overflow"), 0);
    }
    // Holds for each row, wherever the overflow arises. With an X of 1.7E308 in radial mode, r
    // alone would fit, yet its label must read "---" in red as well.
    QCOMPARE(recorder.outputs.holvaneText, none);
    QCOMPARE(recorder.outputs.holvaneStyle, u"Label2Style1"_s);
    QCOMPARE(recorder.outputs.tpmmcText, none);
    QCOMPARE(recorder.outputs.tpmmcStyle, u"Label2Style1"_s);
    QCOMPARE(recorder.outputs.bonusText, none);
}

// Squaring 1E300 gives 1E600, so a plain square root of a sum of squares would overflow. The
// expected value is d = 2 * sqrt(2) * 1E300, about 2.83E300.
void tst_Compute::largeDeviationsStayInRange()
{
    // dx^2 alone is beyond the double range, r and d are not.
    const CalculateOutputs out = calculate_outputs(
        {.actualYDim = u"1E300"_s, .actualXDim = u"1E300"_s, .diameterMode = true}, u".");
    // Just the leading 14 digits are compared; those far behind them come from the binary value of
    // the double and not from the mathematical result.
    QVERIFY2(out.holvaneText.startsWith(u"28284271247461"), qPrintable(out.holvaneText));
    QVERIFY(out.holvaneText.endsWith(u".0000"));
    // A number of 2.8E300 has 301 digits before the point, and ".0000" adds 5 characters.
    QCOMPARE(out.holvaneText.size(), 301 + 5);
}

// What an input box keeps: any control character (Unicode Cc) is found, ASCII or not, and
// nothing else is taken for one.
void tst_Compute::controlCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("control");
    QTest::newRow("plain text and blanks") << QStringLiteral("H1 10.02") << false;
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << true;
    // The string is built from a QChar so that it holds one NUL character; it has length 1 and
    // differs from the empty text of the "nothing" row.
    QTest::newRow("NUL") << QString(QChar(0)) << true;
    QTest::newRow("unit separator U+001F") << QString(QChar(0x1f)) << true;
    QTest::newRow("DEL") << QStringLiteral("1\x7f") << true;
    // U+0085 belongs to the control characters above ASCII, which a test for codes below 0x20 and
    // 0x7F alone would miss.
    QTest::newRow("next line U+0085") << QString(QChar(0x85)) << true;
    // U+00A0 comes directly after U+009F, the last of those control characters, so this row fails
    // if the range reaches one too far.
    QTest::newRow("no-break space and a diameter sign")
        << QString(QChar(0xa0)) + QChar(0x2300) << false;
}

void tst_Compute::controlCharacters()
{
    // QTEST fetches the expected value from the named column itself, so "control" needs no QFETCH
    // but must match the column's name exactly.
    QFETCH(QString, text);
    QTEST(holvane::has_control_character(text), "control");
}

// Runs the tests under a QCoreApplication, so no display is needed; code that creates widgets
// could not be tested here.
QTEST_GUILESS_MAIN(tst_Compute)
#include "tst_compute.moc"
