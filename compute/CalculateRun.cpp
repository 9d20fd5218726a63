// SPDX-License-Identifier: MIT
#include "compute/CalculateRun.h"

namespace holvane {
namespace {

// get_basic and the checks of one pair; returns the pair's limits.
LimitPair read_pair(const QString &maxText, const QString &minText, PairKind kind,
                    QStringView decimalPoint, CalculateSink &sink, RunRecord &record)
{
    // The box's look is set for its form before anything is evaluated: blue for the notation,
    // the default look for a plain entry.
    const LimitSplit &split = record.splits[static_cast<std::size_t>(kind)] =
        split_limit_text(maxText);
    sink.limitStyle(kind, split.notation() ? MaxHoleDiaStyle1 : DefaultStyle);
    // If this throws, the style just written stays, and the split is already in the record.
    const LimitPair pair = evaluate_limit_pair(split, minText);
    // This follows the evaluation because emptying the box may start a nested run, and pair
    // already holds its values by then.
    if (split.notation())
        sink.emptyMin(kind);
    // A pair in error does not end the run: its second style replaces the first, and its basic
    // value is still written below.
    if (pair.inError()) {
        sink.pairError(kind, pair_error_message(kind));
        sink.limitStyle(kind, MaxYDimStyle1);
    }
    sink.basic(kind, strnumMid(pair.basic(), decimalPoint));
    return pair;
}

} // namespace

void calculate_run(const CalculateInputs &in, QStringView decimalPoint, CalculateSink &sink,
                   RunRecord *record)
{
    RunRecord own;
    RunRecord &rec = record ? *record : own;
    // Clears whatever an earlier run left in a reused record, so a failure part way shows only
    // this run's values.
    rec = RunRecord();
    ResultInputs &res = rec.values;
    res.diameterMode = in.diameterMode;
    res.mmcApplied = in.mmcApplied;
    try {
        sink.message(u"");
        // Each stage is set before its step, so when the step throws, the record already names it.
        rec.stage = RunStage::Tolerance;
        res.tolerance = parsew(in.tolerance);
        rec.stage = RunStage::HoleDiaLimits;
        res.dia =
            read_pair(in.maxHoleDia, in.minHoleDia, PairKind::HoleDia, decimalPoint, sink, rec);
        rec.stage = RunStage::YLimits;
        res.y = read_pair(in.maxYDim, in.minYDim, PairKind::Y, decimalPoint, sink, rec);
        rec.stage = RunStage::XLimits;
        res.x = read_pair(in.maxXDim, in.minXDim, PairKind::X, decimalPoint, sink, rec);
        // One pair in error is enough for compute_results_into to put "---" in both position
        // labels, while the bonus text is kept.
        res.pairInError = res.dia.inError() || res.y.inError() || res.x.inError();
        rec.stage = RunStage::ActualHoleDia;
        res.actualDia = parsew(in.actualHoleDia);
        rec.stage = RunStage::ActualY;
        res.actualY = parsew(in.actualYDim);
        rec.stage = RunStage::ActualX;
        res.actualX = parsew(in.actualXDim);
        rec.stage = RunStage::Results;
        // Works directly in the record, so a throw leaves the results reached so far, with
        // resultStage at the failing step.
        compute_results_into(res, decimalPoint, rec.results, rec.resultStage);
        sink.results(rec.results);
        // Set after the sink has taken the results, so a throw from the sink leaves the stage at
        // Results.
        rec.stage = RunStage::Complete;
    } catch (...) {
        // Results of an earlier run must not stay on screen as if they belonged to these boxes.
        sink.stopped();
        throw;
    }
}

void OutputsRecorder::message(QStringView text)
{
    outputs.message = text.toString();
}

void OutputsRecorder::limitStyle(PairKind pair, QStringView style)
{
    // The order must match PairKind, whose value is the index: PairKind::Y is 1 and picks
    // maxYDimStyle.
    QString *const styles[] = {&outputs.maxHoleDiaStyle, &outputs.maxYDimStyle,
                               &outputs.maxXDimStyle};
    *styles[static_cast<int>(pair)] = style.toString();
}

void OutputsRecorder::emptyMin(PairKind pair)
{
    bool *const flags[] = {&outputs.emptyMinHoleDia, &outputs.emptyMinYDim, &outputs.emptyMinXDim};
    *flags[static_cast<int>(pair)] = true;
}

void OutputsRecorder::pairError(PairKind, QStringView text)
{
    outputs.message = text.toString(); // the last pair in error wins
    // The bonus is left alone here, unlike in stopped().
    outputs.holvaneText = outputs.tpmmcText = NoResult.toString();
    outputs.holvaneStyle = outputs.tpmmcStyle = Label2Style1.toString();
}

void OutputsRecorder::basic(PairKind pair, const QString &text)
{
    QString *const labels[] = {&outputs.midDiaLabel, &outputs.midYLabel, &outputs.midXLabel};
    *labels[static_cast<int>(pair)] = text;
}

void OutputsRecorder::results(const Results &results)
{
    // The message is not touched, so the text of a pair in error outlives the results.
    outputs.holvaneText = results.holvaneText;
    outputs.holvaneStyle = results.holvaneStyle;
    outputs.tpmmcText = results.tpmmcText;
    outputs.tpmmcStyle = results.tpmmcStyle;
    outputs.bonusText = results.bonusText;
}

void OutputsRecorder::stopped()
{
    // Message, box styles and basic values stay as the run had left them.
    outputs.holvaneText = outputs.tpmmcText = outputs.bonusText = NoResult.toString();
    outputs.holvaneStyle = outputs.tpmmcStyle = Label2Style1.toString();
}

CalculateOutputs calculate_outputs(const CalculateInputs &in, QStringView decimalPoint)
{
    // A new recorder for each call, because a run sets the emptyMin flags but never clears them.
    OutputsRecorder recorder;
    calculate_run(in, decimalPoint, recorder);
    return recorder.outputs;
}

} // namespace holvane
