// SPDX-License-Identifier: MIT
#pragma once

#include "compute/CalculateRun.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

// The working of one run as data: how each shown value follows from the boxes, step by step,
// with the unrounded values the run used. explain_run() produces it through calculate_run itself
// (the rules live there and in compute_results, not here); compute/WorkingText.h turns it into
// sentences in the user's locale.
//
// A step is its kind, the pair or axis it is about, its operands in the order its formula
// writes them, and the value it works out. The formula of each kind is written beside it.
namespace holvane {

enum class StepKind {
    // ---- Limits and basics (pair: the limit pair) ----
    MaxLimit,     // max = N + A, operands {N, A}; max = N, operands {N}. text: the max box
    MinLimit,     // min = N - B, operands {N, B}; min = N, operands {N}
    Basic,        // basic = (max + min) / 2, operands {max, min}
    PairNotGiven, // no pair (a limit not above 0): basic 0, operands {max, min}
    PairReversed, // min above max: basic shown as 0, operands {max, min}
    NotReached,   // the run stopped before this pair; the label keeps an earlier value

    // ---- True position (pair: Y or X for the deviations) ----
    Deviation,            // deviation = actual - basic, operands {actual, basic}
    ShortCut,             // deviation = actual (no pair), operands {actual}
    TruePositionDiameter, // 2 x sqrt(devY^2 + devX^2), operands {devY, devX}
    TruePositionRadial,   // sqrt(devY^2 + devX^2), operands {devY, devX}
    InTolerance,          // value <= tolerance, operands {value, tolerance}
    OutOfTolerance,       // value > tolerance, operands {value, tolerance}
    ResultPairError,      // "---": min above max, operands {max, min}
    OutOfSize,            // actual diameter outside its limits, operands {actual, min, max}

    // ---- Bonus and the true position at MMC ----
    Bonus,              // actual - min diameter, operands {actual, min}
    BonusNegative,      // the hole is under its minimum: the bonus counts as 0, {difference}
    BonusBeyondLimits,  // bonus above max - min, operands {bonus, max, min}, value max - min
    MmcNotTicked,       // "---": MMC is not ticked
    MmcNoActualDia,     // "---": no actual diameter above 0, operands {actual}
    MmcNoMinDia,        // "---": no minimum diameter above 0, operands {min}
    MmcDiameter,        // true position - bonus, operands {d, bonus}
    MmcRadial,          // true position - bonus / 2, operands {r, bonus}
    MmcFloored,         // below 0: shown as 0, operands {difference}
    MmcAllowedDiameter, // value <= tolerance + bonus, operands {d, tolerance, bonus}
    MmcAllowedRadial,   // value <= tolerance + bonus / 2, operands {r, tolerance, bonus}

    // ---- A value beyond the double range stopped the run: every result shows "---" ----
    OverflowTolerance, // text: the Tolerance box
    OverflowLimits,    // pair; text: the max box, text2: the min box
    OverflowActual,    // pair (HoleDia: the actual diameter); text: the box
    OverflowDeviation, // pair Y or X, operands {actual, basic}
    OverflowRadial,    // sqrt(devY^2 + devX^2), operands {devY, devX}
    OverflowDiameter,  // 2 x r, operands {r}
    OverflowBonus,     // actual - min diameter, operands {actual, min}
    OverflowMmc,       // true position at MMC

    // Shown values are rounded: the shown steps of this working do not add up exactly.
    RoundingNote,
};

struct WorkingStep
{
    StepKind kind = StepKind::RoundingNote;
    PairKind pair = PairKind::HoleDia; // the pair or axis the step is about, where it matters
    QList<double> operands{};          // unrounded, in the order the formula writes them
    double value = 0;                  // what the step works out, unrounded
    QString text{}, text2{};           // boxes quoted as typed, where the step quotes them

    bool operator==(const WorkingStep &) const = default;
};

using WorkingSteps = QList<WorkingStep>;

// The working of every shown value, one list per label, and the whole run once.
struct Working
{
    std::array<WorkingSteps, 3> basic{}; // MidDiaLabel, MidYLabel, MidXLabel (by PairKind)
    // The results' working; a hole out of size says so in its first step (OutOfSize).
    WorkingSteps truePosition{};    // HolvaneLabel
    WorkingSteps bonus{};           // BonusLabel
    WorkingSteps truePositionMmc{}; // TPMMCLabel
    WorkingSteps whole{};           // every step of the run once, in order (the report)
};

// What the results say about the hole: out of size when its hole-diameter limits are given and
// its actual diameter lies outside them (whatever its position and whether MMC is ticked or
// not); else the true position at MMC when it counts, else the true position, against the
// tolerance. No result when a pair is reversed or a value went beyond the double range.
enum class Verdict { InTolerance, OutOfTolerance, OutOfSize, NoResult };

// One run and its working.
struct RunExplanation
{
    CalculateInputs inputs{};   // the box texts as typed
    RunRecord record{};         // every value the run read and worked out
    CalculateOutputs outputs{}; // what the controls show after the run
    bool complete = false;      // false: a value beyond the double range stopped the run
    QString failure{};          // the failure's text when not complete
    Verdict verdict = Verdict::NoResult;
    bool outOfSize = false; // the actual diameter lies outside a given hole-diameter pair
    Working working{};
};

// Runs calculate_run on the inputs (without a window) and reads its working from the run's
// record. Never throws: an overflow is part of the explanation. The outputs are those of the
// window's run on the same boxes (a notation pair's min box is emptied and never read).
RunExplanation explain_run(const CalculateInputs &inputs, QStringView decimalPoint);

// The working of a run's record, for the boxes it read.
Working working_of(const RunRecord &record, const CalculateInputs &inputs);

// True when the step's formula, worked out from its shown (four-decimal) operands, gives its
// shown value; a comparison holds for its shown values. Steps without arithmetic add up.
bool adds_up(const WorkingStep &step);

} // namespace holvane
