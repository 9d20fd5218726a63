// SPDX-License-Identifier: MIT
#pragma once

#include "compute/Styles.h"
#include "compute/TruePosition.h"
#include "text/LimitNotation.h"

#include <QString>
#include <QStringView>

#include <array>

// One whole run of the computation: the ten box texts and the two check boxes in, every output
// out, handed to a sink one by one in the order the run produces them. The main window is one
// sink (it writes each value into its control as it comes); OutputsRecorder is another (it
// keeps the final state, for tests and for anyone who wants a run as one value).
//
// The order of the writes:
//   1. message "" (the message line is cleared).
//   2. tolerance = parsew(tolerance text).
//   3. For each pair in the order HoleDia, Y, X (get_basic, then the pair checks):
//        limitStyle(DefaultStyle, or MaxHoleDiaStyle1 when the max text uses the notation);
//        the pieces are evaluated;
//        emptyMin when the notation is used;
//        pairError(message) and limitStyle(MaxYDimStyle1) when min is above max;
//        basic("(0.0000)" form).
//   4. The three actual boxes are evaluated, then results(...).
// When anything throws on the way (MCPARSER::FloatingPointOverflow, or a nested run's failure
// thrown out of emptyMin), stopped() is the run's last write and the exception goes on to the
// caller unchanged. Writes made before that stay made.
namespace holvane {

// The ten box texts and the two check boxes.
struct CalculateInputs
{
    QString tolerance{};
    QString maxHoleDia{}, minHoleDia{};
    QString maxYDim{}, minYDim{};
    QString maxXDim{}, minXDim{};
    QString actualHoleDia{}, actualYDim{}, actualXDim{};
    bool diameterMode = false;
    bool mmcApplied = false;

    bool operator==(const CalculateInputs &) const = default;
};

class CalculateSink
{
public:
    virtual ~CalculateSink() = default;

    // The message line's text.
    virtual void message(QStringView text) = 0;
    // The style of a pair's max box.
    virtual void limitStyle(PairKind pair, QStringView style) = 0;
    // The min box of a pair whose max box uses the notation is emptied. The main window's box
    // runs the computation again, nested, as it empties; that is harmless, because the
    // evaluator is idle here and a notation pair never reads its min box. A sink may throw from
    // here (the nested run's failure), and the run stops.
    virtual void emptyMin(PairKind pair) = 0;
    // A pair's min is above its max: the message line shows text, and both results show "---"
    // in the red style until the run writes its results.
    virtual void pairError(PairKind pair, QStringView text) = 0;
    // A pair's basic value as shown, "(0.2550)".
    virtual void basic(PairKind pair, const QString &text) = 0;
    // The three result labels (Results' texts and styles).
    virtual void results(const Results &results) = 0;
    // The run stopped on an error: the true position and the true position at MMC show "---" in
    // the red style, the bonus "---".
    virtual void stopped() = 0;
};

// The steps of a run, in their order.
enum class RunStage {
    Tolerance,
    HoleDiaLimits,
    YLimits,
    XLimits,
    ActualHoleDia,
    ActualY,
    ActualX,
    Results,
    Complete // results() has been written
};

// What a run has read and worked out so far, and the step it is at: after a failure, the step
// that failed. The working of a run (compute/Working.h) is read from it.
struct RunRecord
{
    RunStage stage = RunStage::Tolerance;
    ResultInputs values{};              // every value read, as far as the run got
    std::array<LimitSplit, 3> splits{}; // the max texts taken apart, by PairKind
    ResultStage resultStage = ResultStage::DeviationY;
    Results results{}; // as far as compute_results got
};

// One whole run. Throws what the evaluator throws (MCPARSER::FloatingPointOverflow) and what the
// sink throws, after stopped(). Because a notation pair never reads its min box, running again
// on the emptied boxes writes the same values. With a record, the run keeps it up to date as it
// goes.
void calculate_run(const CalculateInputs &in, QStringView decimalPoint, CalculateSink &sink,
                   RunRecord *record = nullptr);

// Every output of one complete run, as the controls show them afterwards.
struct CalculateOutputs
{
    QString midDiaLabel{}, midYLabel{}, midXLabel{};
    QString holvaneText{}, holvaneStyle{};
    QString tpmmcText{}, tpmmcStyle{};
    QString bonusText{};
    QString message{}; // the last pair in error's message, or empty
    QString maxHoleDiaStyle{}, maxYDimStyle{}, maxXDimStyle{};
    // A min box whose max box uses the notation is emptied by the run.
    bool emptyMinHoleDia = false, emptyMinYDim = false, emptyMinXDim = false;

    bool operator==(const CalculateOutputs &) const = default;
};

// A sink that keeps the last value of every output.
class OutputsRecorder final : public CalculateSink
{
public:
    CalculateOutputs outputs;

    void message(QStringView text) override;
    void limitStyle(PairKind pair, QStringView style) override;
    void emptyMin(PairKind pair) override;
    void pairError(PairKind pair, QStringView text) override;
    void basic(PairKind pair, const QString &text) override;
    void results(const Results &results) override;
    void stopped() override;
};

// calculate_run into an OutputsRecorder. Throws MCPARSER::FloatingPointOverflow unchanged.
CalculateOutputs calculate_outputs(const CalculateInputs &in, QStringView decimalPoint);

} // namespace holvane
