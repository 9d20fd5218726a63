// SPDX-License-Identifier: MIT
#include "compute/Working.h"

#include "text/NumberFormat.h"

#include <cmath>
#include <exception>

namespace holvane {
namespace {

// Turns the record of one run into lists of working steps, and works no result out afresh: step
// values come from the record, bar small sums such as max - min. explain_run drives it.
// calculate_run fills the record, even when it throws partway, then working_of reads that record
// and builds one list per label plus one for the whole run. The small builders above working_of
// each cover one topic, and adds_up decides whether a list needs a rounding note. The lookup
// arrays are indexed by PairKind, so their order (hole diameter, Y, X) must match that enum.
const LimitPair &pair_of(const ResultInputs &values, PairKind kind)
{
    const LimitPair *const pairs[] = {&values.dia, &values.y, &values.x};
    return *pairs[static_cast<int>(kind)];
}

// Returns a reference to the box text inside in, so in must outlive the result.
const QString &max_text(const CalculateInputs &in, PairKind kind)
{
    const QString *const texts[] = {&in.maxHoleDia, &in.maxYDim, &in.maxXDim};
    return *texts[static_cast<int>(kind)];
}

const QString &min_text(const CalculateInputs &in, PairKind kind)
{
    const QString *const texts[] = {&in.minHoleDia, &in.minYDim, &in.minXDim};
    return *texts[static_cast<int>(kind)];
}

const QString &actual_text(const CalculateInputs &in, PairKind kind)
{
    const QString *const texts[] = {&in.actualHoleDia, &in.actualYDim, &in.actualXDim};
    return *texts[static_cast<int>(kind)];
}

double actual_of(const ResultInputs &values, PairKind kind)
{
    const double actuals[] = {values.actualDia, values.actualY, values.actualX};
    return actuals[static_cast<int>(kind)];
}

// The stage in which a pair's limits are read. working_of compares it with the stage a run reached
// to tell whether the pair's values exist.
RunStage limits_stage(PairKind kind)
{
    const RunStage stages[] = {RunStage::HoleDiaLimits, RunStage::YLimits, RunStage::XLimits};
    return stages[static_cast<int>(kind)];
}

WorkingStep step(StepKind kind, PairKind pair, QList<double> operands, double value)
{
    return {.kind = kind, .pair = pair, .operands = std::move(operands), .value = value};
}

// For steps that are about no particular pair. HoleDia is only a filler here, equal to the default
// of WorkingStep::pair.
WorkingStep step(StepKind kind, QList<double> operands, double value)
{
    return step(kind, PairKind::HoleDia, std::move(operands), value);
}

// The limits of a pair, as far as the run read them, and its basic.
WorkingSteps pair_steps(const ResultInputs &values, const CalculateInputs &in, PairKind kind,
                        bool withLimits)
{
    // A plain pair of boxes has no limit arithmetic to show, so it starts at the basic. A notation
    // pair first shows how each limit follows: nominal 10 with plus 0.1 and minus 0.1 gives max
    // 10.1 and min 9.9. In the Minus form max is the nominal itself, and in the Plus form min is,
    // so those steps carry one operand.
    const LimitPair &p = pair_of(values, kind);
    WorkingSteps out;
    if (withLimits && p.notation()) {
        WorkingStep max = p.form == LimitForm::Minus
                              ? step(StepKind::MaxLimit, kind, {p.nominal}, p.max)
                              : step(StepKind::MaxLimit, kind, {p.nominal, p.plus}, p.max);
        // Only the max step quotes a box, since the whole notation is typed there.
        max.text = max_text(in, kind);
        out << max;
        out << (p.form == LimitForm::Plus
                    ? step(StepKind::MinLimit, kind, {p.nominal}, p.min)
                    : step(StepKind::MinLimit, kind, {p.nominal, p.minus}, p.min));
    }
    // One of three outcomes closes the list. Not given is tested first, then reversed, and a basic
    // is worked out only for a pair that is neither.
    if (!p.given())
        out << step(StepKind::PairNotGiven, kind, {p.max, p.min}, 0);
    else if (p.inError())
        out << step(StepKind::PairReversed, kind, {p.max, p.min}, 0);
    else
        out << step(StepKind::Basic, kind, {p.max, p.min}, p.basic());
    return out;
}

// The deviation of one axis: actual - basic with a pair (the run keeps basic - actual, of the
// same size), the actual value itself without one.
WorkingStep deviation_step(const RunRecord &rec, PairKind axis)
{
    const LimitPair &p = pair_of(rec.values, axis);
    const double actual = actual_of(rec.values, axis);
    const double runValue = axis == PairKind::Y ? rec.results.dy : rec.results.dx;
    // The sign is turned so the value agrees with the written formula. With basic 10 and actual
    // 10.02 the run keeps -0.02, and the step shows 10.02 - 10 = 0.02. Squaring removes the sign,
    // so the true position is the same either way.
    if (p.given())
        return step(StepKind::Deviation, axis, {actual, p.basic()}, -runValue);
    return step(StepKind::ShortCut, axis, {actual}, runValue);
}

// Goes through deviation_step so that the true-position formula shows the same sign as the
// deviation line above it.
double deviation_value(const RunRecord &rec, PairKind axis)
{
    return deviation_step(rec, axis).value;
}

WorkingStep true_position_step(const RunRecord &rec)
{
    // results.shown is d in diameter mode and r otherwise, so the kind chosen here and the value
    // come from the same mode. Deviations of 0.03 and 0.04 give 0.1 as a diameter and 0.05 as a
    // radius.
    return step(
        rec.values.diameterMode ? StepKind::TruePositionDiameter : StepKind::TruePositionRadial,
        {deviation_value(rec, PairKind::Y), deviation_value(rec, PairKind::X)}, rec.results.shown);
}

WorkingStep verdict_step(double value, double tolerance)
{
    // A value equal to the tolerance is in tolerance. The test uses unrounded values and the same
    // strict comparison that colours the result labels.
    return step(value > tolerance ? StepKind::OutOfTolerance : StepKind::InTolerance,
                {value, tolerance}, value);
}

bool out_of_size(const ResultInputs &values)
{
    const LimitPair &dia = values.dia;
    // Both limits belong to the size range: with 9.9 to 10.1 an actual of 10.1 is in size and
    // 10.12 is not. An actual diameter of 0 or less never counts as out of size, nor does a pair
    // that is missing or reversed.
    return dia.given() && !dia.inError() && values.actualDia > 0 &&
           (values.actualDia < dia.min || values.actualDia > dia.max);
}

WorkingSteps size_steps(const ResultInputs &values)
{
    // Returns an empty list for a hole in size, so callers can add the result to a list without
    // testing first.
    if (!out_of_size(values))
        return {};
    return {step(StepKind::OutOfSize, {values.actualDia, values.dia.min, values.dia.max},
                 values.actualDia)};
}

// One step for each reversed pair, in the order hole diameter, Y, X. Several pairs can be reversed
// at once, and then each is reported.
WorkingSteps reversed_pairs(const ResultInputs &values)
{
    WorkingSteps out;
    for (const PairKind kind : {PairKind::HoleDia, PairKind::Y, PairKind::X}) {
        const LimitPair &p = pair_of(values, kind);
        if (p.inError())
            out << step(StepKind::ResultPairError, kind, {p.max, p.min}, 0);
    }
    return out;
}

// Why the true position at MMC and the bonus show "---", or nothing when MMC counts.
WorkingSteps mmc_status_steps(const ResultInputs &values)
{
    // An empty result is the signal that MMC counts; working_of branches on it.
    switch (mmc_status(values)) {
    case MmcStatus::NotTicked:
        return {step(StepKind::MmcNotTicked, {}, 0)};
    case MmcStatus::NoActualDia:
        return {step(StepKind::MmcNoActualDia, {values.actualDia}, 0)};
    case MmcStatus::NoMinDia:
        return {step(StepKind::MmcNoMinDia, {values.dia.min}, 0)};
    case MmcStatus::Counts:
        break;
    }
    return {};
}

WorkingSteps bonus_steps(const RunRecord &rec)
{
    const ResultInputs &v = rec.values;
    const Results &r = rec.results;
    // The step keeps the raw difference, which may be negative, while r.bonus is already floored
    // at 0. Keeping both lets the next step explain why a negative difference counts as 0.
    WorkingSteps out{step(StepKind::Bonus, {v.actualDia, v.dia.min}, r.bonusDifference)};
    if (r.bonusDifference < 0)
        out << step(StepKind::BonusNegative, {r.bonusDifference}, 0);
    // MMC needs only the minimum diameter, so max may be missing here. Without the first two tests
    // max - min could be negative and every bonus would seem too large. With limits 9.9 to 10.1
    // and an actual of 10.2, the bonus 0.3 is above the 0.2 the limits span.
    if (v.dia.given() && !v.dia.inError() && r.bonus > v.dia.max - v.dia.min)
        out << step(StepKind::BonusBeyondLimits, {r.bonus, v.dia.max, v.dia.min},
                    v.dia.max - v.dia.min);
    return out;
}

// The true position at MMC from the true position and the bonus, and both readings of it.
WorkingSteps mmc_steps(const RunRecord &rec)
{
    const ResultInputs &v = rec.values;
    const Results &r = rec.results;
    WorkingSteps out;
    // The bonus operand is the full diameter bonus in both modes, and the radial formula halves
    // it. A radial 0.2 with a bonus of 0.1 gives 0.15.
    out << step(v.diameterMode ? StepKind::MmcDiameter : StepKind::MmcRadial, {r.shown, r.bonus},
                r.mmcDifference);
    if (r.mmcDifference < 0)
        out << step(StepKind::MmcFloored, {r.mmcDifference}, 0);
    // The verdict takes the floored value, so it follows the MmcFloored step when there is one.
    out << verdict_step(r.mmc, v.tolerance);
    // The second reading leaves the true position alone and widens the tolerance. In diameter mode
    // 0.3 with bonus 0.1 and tolerance 0.25 reads 0.2 against 0.25 above, and 0.3 against 0.35
    // here.
    out << (v.diameterMode ? step(StepKind::MmcAllowedDiameter, {r.shown, v.tolerance, r.bonus},
                                  v.tolerance + r.bonus)
                           : step(StepKind::MmcAllowedRadial, {r.shown, v.tolerance, r.bonus},
                                  v.tolerance + r.bonus / 2));
    return out;
}

// The step at which a run stopped on a value beyond the double range.
WorkingStep overflow_step(const RunRecord &rec, const CalculateInputs &in)
{
    const ResultInputs &v = rec.values;
    WorkingStep out;
    // Reading stages quote the box as typed, because no usable number came out of it. A stop in
    // the Results stage leaves this switch and is narrowed down by resultStage below.
    switch (rec.stage) {
    case RunStage::Tolerance:
        out = step(StepKind::OverflowTolerance, {}, 0);
        out.text = in.tolerance;
        return out;
    case RunStage::HoleDiaLimits:
    case RunStage::YLimits:
    case RunStage::XLimits: {
        const PairKind kind = rec.stage == RunStage::HoleDiaLimits ? PairKind::HoleDia
                              : rec.stage == RunStage::YLimits     ? PairKind::Y
                                                                   : PairKind::X;
        out = step(StepKind::OverflowLimits, kind, {}, 0);
        out.text = max_text(in, kind);
        // A notation pair lives in the max box alone and its min box is not read, so text2 is left
        // empty for it.
        if (!rec.splits[static_cast<std::size_t>(kind)].notation())
            out.text2 = min_text(in, kind);
        return out;
    }
    case RunStage::ActualHoleDia:
    case RunStage::ActualY:
    case RunStage::ActualX: {
        const PairKind kind = rec.stage == RunStage::ActualHoleDia ? PairKind::HoleDia
                              : rec.stage == RunStage::ActualY     ? PairKind::Y
                                                                   : PairKind::X;
        out = step(StepKind::OverflowActual, kind, {}, 0);
        out.text = actual_text(in, kind);
        return out;
    }
    case RunStage::Results:
    case RunStage::Complete:
        break;
    }
    const Results &r = rec.results;
    // Operands are limited to values written before the stage that failed: Radial may use both
    // deviations and Diameter may use r.
    switch (rec.resultStage) {
    case ResultStage::DeviationY:
        return step(StepKind::OverflowDeviation, PairKind::Y, {v.actualY, v.y.basic()}, 0);
    case ResultStage::DeviationX:
        return step(StepKind::OverflowDeviation, PairKind::X, {v.actualX, v.x.basic()}, 0);
    case ResultStage::Radial:
        return step(StepKind::OverflowRadial,
                    {deviation_value(rec, PairKind::Y), deviation_value(rec, PairKind::X)}, 0);
    case ResultStage::Diameter:
        return step(StepKind::OverflowDiameter, {r.r}, 0);
    case ResultStage::Bonus:
        return step(StepKind::OverflowBonus, {v.actualDia, v.dia.min}, 0);
    case ResultStage::Mmc:
    case ResultStage::Labels:
        break;
    }
    return step(StepKind::OverflowMmc, {}, 0);
}

// A list whose shown steps do not add up says so once, at its end.
WorkingSteps noted(WorkingSteps steps)
{
    // Leaving the loop right after the append matters twice: the note appears once, and the loop
    // does not go on over a list that has just changed under its iterators.
    for (const WorkingStep &s : std::as_const(steps)) {
        if (!adds_up(s)) {
            steps << step(StepKind::RoundingNote, {}, 0);
            break;
        }
    }
    return steps;
}

// The value as shown: rounded to four decimals.
QString shown(double x)
{
    return strnum(x, u".");
}

double rounded(double x)
{
    return shown(x).toDouble();
}

} // namespace

// Repeats each formula on rounded operands. Operands 10.00004 and 0.00004 show as 10 and 0, but
// their sum 10.00008 shows as 10.0001, so that step does not add up.
bool adds_up(const WorkingStep &s)
{
    QList<double> o;
    for (const double x : s.operands)
        o << rounded(x);
    // Compares the four-decimal texts and not the doubles, so tiny binary differences do not count
    // as a mismatch.
    const auto gives = [&s](double fromShown) {
        return shown(fromShown) == shown(s.value);
    };
    // Guards the indexing below: a step with too few operands has no arithmetic to check and
    // passes.
    const auto needs = [&o](qsizetype n) {
        return o.size() >= n;
    };
    switch (s.kind) {
    case StepKind::MaxLimit:
        return o.size() < 2 || gives(o[0] + o[1]);
    case StepKind::MinLimit:
        return o.size() < 2 || gives(o[0] - o[1]);
    case StepKind::Basic:
        return !needs(2) || gives((o[0] + o[1]) / 2);
    case StepKind::Deviation:
    case StepKind::Bonus:
        return !needs(2) || gives(o[0] - o[1]);
    case StepKind::TruePositionDiameter:
        return !needs(2) || gives(2 * std::sqrt(o[0] * o[0] + o[1] * o[1]));
    case StepKind::TruePositionRadial:
        return !needs(2) || gives(std::sqrt(o[0] * o[0] + o[1] * o[1]));
    case StepKind::BonusBeyondLimits:
        // Two claims must hold on shown values: the difference of the limits, and the bonus being
        // above it. A bonus of 0.20001 against 0.2 fails the second, since both show as 0.2.
        return !needs(3) || (gives(o[1] - o[2]) && o[0] > rounded(s.value));
    case StepKind::MmcDiameter:
        return !needs(2) || gives(o[0] - o[1]);
    case StepKind::MmcRadial:
        return !needs(2) || gives(o[0] - o[1] / 2);
    case StepKind::MmcAllowedDiameter:
    case StepKind::MmcAllowedRadial: {
        if (!needs(3))
            return true;
        const double bonus = s.kind == StepKind::MmcAllowedDiameter ? o[2] : o[2] / 2;
        // The comparison shown is the unrounded one; it must read the same on shown values.
        const bool within = s.operands[0] <= s.value;
        return gives(o[1] + bonus) && (o[0] <= rounded(s.value)) == within;
    }
    case StepKind::InTolerance:
        return !needs(2) || o[0] <= o[1];
    case StepKind::OutOfTolerance:
        // 0.30001 against a tolerance of 0.3 is out, yet would read "0.3 > 0.3"; returning false
        // here brings in the rounding note.
        return !needs(2) || o[0] > o[1];
    default:
        return true;
    }
}

Working working_of(const RunRecord &rec, const CalculateInputs &in)
{
    Working w;
    const ResultInputs &v = rec.values;
    const bool complete = rec.stage == RunStage::Complete;

    WorkingSteps pairs; // the whole run's limits and basics
    for (const PairKind kind : {PairKind::HoleDia, PairKind::Y, PairKind::X}) {
        WorkingSteps &basic = w.basic[static_cast<std::size_t>(kind)];
        // Relies on RunStage being declared in run order. A run that stopped within a pair's own
        // limits stage has not finished that pair, so the test is strictly greater.
        if (complete || rec.stage > limits_stage(kind)) {
            basic = pair_steps(v, in, kind, true);
            // Collected before noted() is applied, so the whole-run list carries no notes in its
            // middle and gets at most one at its end.
            pairs << basic;
        } else {
            basic = {step(StepKind::NotReached, kind, {}, 0), overflow_step(rec, in)};
        }
        basic = noted(basic);
    }

    if (!complete) {
        const WorkingStep failure = overflow_step(rec, in);
        // Every result label gives the same reason, as a stopped run has no result.
        w.truePosition = w.bonus = w.truePositionMmc = {failure};
        w.whole = noted(pairs << failure);
        return w;
    }

    // The true position, as the inspector works it out axis by axis.
    WorkingSteps deviations;
    // With any pair reversed there is no true position, so deviations stays empty and the reversed
    // limits are listed instead.
    if (v.pairInError) {
        w.truePosition = reversed_pairs(v);
    } else {
        for (const PairKind axis : {PairKind::Y, PairKind::X}) {
            // The basic is repeated here because this list is read on its own. The whole-run list
            // already has it from pairs, so deviations leaves it out.
            if (pair_of(v, axis).given())
                w.truePosition << pair_steps(v, in, axis, false);
            w.truePosition << deviation_step(rec, axis);
            deviations << deviation_step(rec, axis);
        }
        const WorkingSteps result{true_position_step(rec),
                                  verdict_step(rec.results.shown, v.tolerance)};
        w.truePosition << result;
        deviations << result << size_steps(v);
    }

    // The bonus and the true position at MMC.
    const WorkingSteps status = mmc_status_steps(v);
    WorkingSteps mmcWhole;
    if (!status.isEmpty()) {
        w.bonus = w.truePositionMmc = mmcWhole = status;
    } else {
        w.bonus = bonus_steps(rec);
        mmcWhole = w.bonus;
        if (v.pairInError) {
            w.truePositionMmc = reversed_pairs(v);
        } else {
            // Uses w.bonus before the size step and the rounding note are added to it below;
            // moving those earlier would repeat them inside this list.
            w.truePositionMmc << true_position_step(rec) << w.bonus << mmc_steps(rec);
            mmcWhole << mmc_steps(rec);
        }
    }

    // A hole out of size is rejected whatever its results: the working over each result says
    // so before anything else.
    if (!v.pairInError) {
        const WorkingSteps size = size_steps(v);
        w.truePosition = size + w.truePosition;
        w.bonus = size + w.bonus;
        w.truePositionMmc = size + w.truePositionMmc;
    }

    w.truePosition = noted(w.truePosition);
    w.bonus = noted(w.bonus);
    w.truePositionMmc = noted(w.truePositionMmc);
    // The reversed pairs or the deviations come between the limits and the MMC steps, so the order
    // follows the run.
    w.whole = noted(pairs << (v.pairInError ? reversed_pairs(v) : deviations) << mmcWhole);
    return w;
}

RunExplanation explain_run(const CalculateInputs &inputs, QStringView decimalPoint)
{
    RunExplanation e;
    e.inputs = inputs;
    OutputsRecorder recorder;
    try {
        // The record is filled in place as the run goes, so after a throw it still holds the stage
        // reached and the values worked out before it.
        calculate_run(inputs, decimalPoint, recorder, &e.record);
        e.complete = true;
    } catch (const std::exception &failure) {
        e.failure = QString::fromUtf8(failure.what());
    } catch (...) {
        e.failure = QStringLiteral("Unknown error");
    }
    // Taken after the try block, so a stopped run still reports the outputs it had written.
    e.outputs = recorder.outputs;
    e.working = working_of(e.record, inputs);

    const ResultInputs &v = e.record.values;
    // Requires a complete run, since a stopped one may not have read the actual diameter or its
    // limits.
    e.outOfSize = e.complete && out_of_size(v);
    if (e.complete && !v.pairInError) {
        // The colour the deciding label shows: the run's own comparison; a hole out of size is
        // rejected whatever it says.
        const Results &r = e.record.results;
        // The MMC label decides when MMC counts, otherwise the true-position label. Reading the
        // style back, instead of comparing again, keeps the verdict in step with the colour shown.
        const QString &style = r.mmcCounts ? r.tpmmcStyle : r.holvaneStyle;
        e.verdict = e.outOfSize             ? Verdict::OutOfSize
                    : style == Label2Style1 ? Verdict::OutOfTolerance
                                            : Verdict::InTolerance;
    }
    return e;
}

} // namespace holvane
