// SPDX-License-Identifier: MIT
#include "pattern/RowWorking.h"

#include "text/NumberFormat.h"

#include <QCoreApplication>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace holvane::pattern {
namespace {

// A free function has no class name to serve as translation context, so the context is spelled out
// here. It has to match the context the translations are filed under; otherwise Qt returns the
// English source text.
QString tr(const char *text)
{
    return QCoreApplication::translate("RowWorking", text);
}

// The verdict words bypass tr(), so they read the same in each language.
QString verdictWord(Verdict verdict)
{
    return QString::fromLatin1(verdict_text(verdict));
}

// Sets the three fields the steps share; callers fill in flags such as fit, end or slack
// afterwards. The order of the operands is a contract with row_step_text(), which picks them by
// index, so a change of order here must be made there too.
RowStep step(RowStepKind kind, QList<double> operands, double value)
{
    RowStep s;
    s.kind = kind;
    s.operands = std::move(operands);
    s.value = value;
    return s;
}

// The comparison of a position with its zone that gave the verdict (PASS, FAIL or UNDECIDED),
// under the row's decision rule.
RowStep comparison(const RowResult &row, bool fitted, Verdict verdict, double position,
                   double allowed, std::optional<double> used)
{
    const bool pass = verdict == Verdict::Pass;
    const bool undecided = verdict == Verdict::Undecided;
    // The operands stay position and allowed for each kind; U travels in its own field, and
    // row_step_text() adds or subtracts it when it writes the sentence.
    RowStep s = step(pass        ? (fitted ? RowStepKind::FitPass : RowStepKind::Pass)
                     : undecided ? (fitted ? RowStepKind::FitUndecided : RowStepKind::Undecided)
                                 : (fitted ? RowStepKind::FitFail : RowStepKind::Fail),
                     {position, allowed}, position);
    // A Size verdict would fall through to Fail here, so row_working() makes this step only for a
    // row whose sizeOut is false.
    s.verdict = pass ? Verdict::Pass : undecided ? Verdict::Undecided : Verdict::Fail;
    s.rule = row.rule;
    // U is zeroed under the simple rule, so that the slack test below compares the bare position
    // with the zone.
    s.uncertainty = row.rule == DecisionRule::Guarded ? row.uncertainty : 0;
    const double u = s.uncertainty;
    // Marks a pass that the printed numbers seem to contradict. With allowed 0.3, U 0 and position
    // 0.3000000005, the excess of 5e-10 is below the 1e-9 slack: the verdict is Pass although
    // position is the larger, and the sentence then mentions the rounding allowance.
    s.slack = pass && position + u > allowed;
    s.used = used;
    return s;
}

QString featureName(Feature feature, Modifier modifier)
{
    const QString what = feature == Feature::Pin    ? tr("pin")
                         : feature == Feature::Slot ? tr("slot")
                         : feature == Feature::Tab  ? tr("tab")
                                                    : tr("hole");
    // Anything but Mmc reads as LMC, so an RFS feature must not get here; row_working() makes a
    // Bonus step only when the modifier is not Rfs.
    return modifier == Modifier::Mmc ? tr("%1 at MMC").arg(what) : tr("%1 at LMC").arg(what);
}

QString percent(double value, QStringView decimalPoint)
{
    // The value is already a percentage (100 position / allowed), so it is not scaled here.
    return fixed_text(value, 1, decimalPoint) + u" %"_s;
}

// The position at the levels of a row with axis cells: each end, and which decides.
void axisSteps(RowSteps &steps, const RowResult &row, bool fit, double start,
               std::optional<double> end, bool endDecides, double position)
{
    const RowAxis &axis = row.axis;
    // Builds the step for one end. The number of operands tells row_step_text() which sentence to
    // write: the level alone, the level with the offset (three), or these with the width's normal
    // (five).
    const auto level = [&](bool atEnd, double value) {
        RowStep s = step(RowStepKind::AxisLevel, {atEnd ? axis.endLevel : 0.0}, value);
        // The offset in row.axis belongs to the measured axis before the fit. Showing it beside a
        // fitted position would give a sum that does not add up, so a fitted level carries only
        // its level and position.
        if (!fit) {
            const double l = atEnd ? axis.endLevel : 0.0;
            s.operands << axis.offset.u_at(l) << axis.offset.v_at(l);
            if (is_width(row.feature))
                s.operands << row.nx << row.ny;
        }
        s.fit = fit;
        s.end = atEnd;
        // The start is at level 0 in either case, so only the end can be the projected zone's top.
        s.projected = atEnd && axis.projected;
        return s;
    };
    steps << level(false, start);
    // With one level there is nothing to compare, so no deciding step follows. The tilt is told
    // instead, once, in the working before the fit, and only when it is above 0.
    if (!end) {
        if (!fit && axis.tiltDegrees > 0)
            steps << step(RowStepKind::AxisTilt, {axis.tiltDegrees}, axis.tiltDegrees);
        return;
    }
    steps << level(true, *end);
    // endLevel is passed whichever end decides; the flag set below tells the text whether to use
    // it.
    RowStep decides = step(RowStepKind::AxisDecides, {start, *end, axis.endLevel}, position);
    decides.fit = fit;
    decides.end = endDecides;
    decides.projected = axis.projected;
    steps << decides;
}

} // namespace

// Turns an evaluated row into the ordered steps of its working: position, bonus, size, allowed
// zone and verdict, then the same after the fit. It takes the stored results and does not judge
// the row again; row_step_text() later words each step. Both fit and fitted may be null, which
// leaves the working before the fit only.
RowSteps row_working(const RowResult &row, const PatternFit *fit, const FittedRow *fitted)
{
    RowSteps steps;
    // An error row has no numbers worth showing, so its message is the whole working.
    if (row.error()) {
        RowStep s;
        s.kind = RowStepKind::Error;
        s.verdict = Verdict::Error;
        s.text = QString::fromUtf8(row.message.data(), qsizetype(row.message.size()));
        steps << s;
        return steps;
    }
    if (row.axis.given) {
        // Told only when both are given, because then the length is ignored and the end judged is
        // the top of the projected zone.
        if (row.axis.projected && row.axis.length)
            steps << step(RowStepKind::ProjectionDecides, {*row.axis.length, *row.axis.projection},
                          0);
        axisSteps(steps, row, false, row.axis.positionStart, row.axis.positionEnd,
                  row.axis.endDecides, row.position);
    } else {
        // Without axis cells the deviation is in the part's X and Y. Measured comes first and
        // basic second, as the sentence subtracts them in that order.
        RowStep dx = step(RowStepKind::Deviation, {row.mx, row.x}, row.dx);
        dx.axis = 'X';
        RowStep dy = step(RowStepKind::Deviation, {row.my, row.y}, row.dy);
        dy.axis = 'Y';
        steps << dx << dy;
        if (is_width(row.feature))
            steps << step(RowStepKind::WidthPosition,
                          {row.nx, row.ny, row.dx, row.dy, row.direction}, row.position);
        else
            steps << step(RowStepKind::Position, {row.dx, row.dy}, row.position);
    }

    if (row.modifier == Modifier::Rfs) {
        steps << step(RowStepKind::NoBonus, {}, 0);
    } else {
        // These are read without a check: a row at MMC or LMC that is not an error must carry all
        // three sizes.
        const double max = *row.sizeMax, min = *row.sizeMin, size = *row.size;
        // The operands are ordered so that first minus second is the departure. For a hole at MMC
        // with size 10.2 and minimum 10.0 they are {10.2, 10.0}, giving 0.2; for a pin at MMC they
        // are the maximum and the size.
        RowStep bonus = step(RowStepKind::Bonus,
                             departs_from_min(row.feature, row.modifier) ? QList<double>{size, min}
                                                                         : QList<double>{max, size},
                             row.departure);
        bonus.feature = row.feature;
        bonus.modifier = row.modifier;
        steps << bonus;
        // An unclamped bonus equals the departure, so this step appears only when the clamp
        // changed it. With limits 10.0 to 10.3, a departure of 0.4 becomes 0.3 and one of -0.1
        // becomes 0.
        if (row.bonus != row.departure)
            steps << step(RowStepKind::BonusClamped, {row.departure, max - min}, row.bonus);
    }
    // Independent of the modifier: an RFS row that gives its size and both limits is shown against
    // them too.
    if (row.size && row.sizeMin && row.sizeMax) {
        RowStep size = step(row.sizeOut ? RowStepKind::SizeOut : RowStepKind::SizeIn,
                            {*row.size, *row.sizeMin, *row.sizeMax}, *row.size);
        // The size is past a limit by the plain numbers but was still accepted, so the text has to
        // mention the rounding allowance.
        size.slack = !row.sizeOut && (*row.size < *row.sizeMin || *row.size > *row.sizeMax);
        size.verdict = row.sizeOut ? Verdict::Size : Verdict::Pass;
        steps << size;
    }
    steps << step(RowStepKind::Allowed, {row.tolerance, row.bonus}, row.allowed);
    // A feature out of size is rejected whatever its position, so its position is not compared
    // with the zone.
    if (!row.sizeOut)
        steps << comparison(row, false, row.verdict, row.position, row.allowed, row.used);

    // The pointers are tested before fitted() is called. Without a completed fit the working ends
    // with the verdict above.
    if (!fit || !fitted || !fit->fitted())
        return steps;
    // A row the fit could not evaluate ends with the fit's message and gets no result line.
    if (!fitted->valid) {
        RowStep s;
        s.kind = RowStepKind::FitFailed;
        s.text = QString::fromUtf8(fitted->message.data(), qsizetype(fitted->message.size()));
        steps << s;
        return steps;
    }
    // The rotation is kept in radians and shown in degrees. The step has no single result, so its
    // value is a 0 that the text does not use.
    const FitTransform &t = fit->result.transform;
    steps << step(RowStepKind::FitTransform,
                  {t.rotation * 180 / std::numbers::pi, t.cx, t.cy, t.tx, t.ty}, 0);
    if (row.axis.given) {
        axisSteps(steps, row, true, fitted->positionStart, fitted->positionEnd, fitted->endDecides,
                  fitted->position);
    } else {
        // The fitted point is rebuilt as basic plus fitted deviation instead of applying the
        // transform again, so the lines agree with each other: basic 10 and deviation 0.02 give
        // 10.02. This holds only in the part's X and Y, hence not for a row with axis cells.
        const double px = row.x + fitted->dx, py = row.y + fitted->dy;
        steps << step(RowStepKind::FitPoint, {row.mx, row.my, px, py}, 0);
        RowStep fdx = step(RowStepKind::FitDeviation, {px, row.x}, fitted->dx);
        fdx.axis = 'X';
        RowStep fdy = step(RowStepKind::FitDeviation, {py, row.y}, fitted->dy);
        fdy.axis = 'Y';
        steps << fdx << fdy;
        if (is_width(row.feature)) {
            RowStep w =
                step(RowStepKind::WidthPosition,
                     {row.nx, row.ny, fitted->dx, fitted->dy, row.direction}, fitted->position);
            // A width has no separate kind for its fitted position; this flag alone adds the "Fit:
            // " prefix.
            w.fit = true;
            steps << w;
        } else {
            steps << step(RowStepKind::FitPosition, {fitted->dx, fitted->dy}, fitted->position);
        }
    }
    // The bonus is the one found before the fit, since moving the points does not change a size.
    // Only the tolerance may differ, when the row has its own.
    RowStep allowed = step(RowStepKind::FitAllowed, {row.fitTolerance, row.bonus}, fitted->allowed);
    allowed.own = row.ownFitTolerance;
    steps << allowed;
    // No fit can mend a size, so the result is SIZE and the fitted position is not compared.
    if (row.sizeOut) {
        RowStep s = step(RowStepKind::FinalSize, {}, 0);
        s.verdict = Verdict::Size;
        steps << s;
        return steps;
    }
    const RowStep after =
        comparison(row, true, fitted->verdict, fitted->position, fitted->allowed, fitted->used);
    steps << after;
    const Verdict final = final_verdict(row, fitted);
    // The kind only chooses the wording; the verdict itself comes from final_verdict().
    RowStep last =
        step(row.ownFitTolerance ? RowStepKind::FinalBoth : RowStepKind::FinalFit, {}, 0);
    last.verdict = final;
    steps << last;
    return steps;
}

// Words one step. Sentences with several values pass them in a single arg() call, which replaces
// the markers in one pass, so a "%1" inside an inserted text is not taken for a marker.
QString row_step_text(const RowStep &s, QStringView dp)
{
    // A missing operand reads as an empty text, so a step with too few operands leaves a gap in
    // its sentence instead of reading out of range.
    const auto n = [&s, dp](qsizetype i) {
        return i < s.operands.size() ? strnum(s.operands[i], dp) : QString();
    };
    const auto squared = [&n](qsizetype i) {
        const QString shown = n(i);
        // A negative number is bracketed so that the square covers its sign: -0.03 becomes
        // (-0.03)².
        return (shown.startsWith(u'-') ? u'(' + shown + u')' : shown) + u'\u00b2';
    };
    const QString value = strnum(s.value, dp);
    const QString axis = QString(QLatin1Char(s.axis));
    const QString used = s.used ? tr(" (%1 of the zone)").arg(percent(*s.used, dp)) : QString();
    const QString slack = s.slack ? tr(" (within the 1e-9 allowance for rounding)") : QString();
    // The guarded rule's sums: position + U and position - U.
    const bool guarded = s.rule == DecisionRule::Guarded;
    const QString u = strnum(s.uncertainty, dp);
    // Computed for each step but used only in the guarded sentences, where operand 0 is the
    // position.
    const QString plusU =
        s.operands.size() >= 1 ? strnum(s.operands[0] + s.uncertainty, dp) : QString();
    const QString minusU =
        s.operands.size() >= 1 ? strnum(s.operands[0] - s.uncertainty, dp) : QString();
    // Lets one sentence serve a kind and its fitted twin: the prefix is empty unless the step is
    // of the fitted kind.
    const auto fitWord = [&s](RowStepKind fittedKind) {
        return s.kind == fittedKind ? tr("Fit: ") : QString();
    };
    switch (s.kind) {
    case RowStepKind::Error:
        return tr("ERROR: %1").arg(s.text);
    case RowStepKind::Deviation:
        return tr("Deviation %1 = measured - basic = %2 - %3 = %4").arg(axis, n(0), n(1), value);
    case RowStepKind::Position:
        return tr("Position = 2 x sqrt(%1 + %2) = %3").arg(squared(0), squared(1), value);
    case RowStepKind::NoBonus:
        return tr("Bonus = 0 (RFS: regardless of feature size)");
    case RowStepKind::Bonus:
        return departs_from_min(s.feature, s.modifier)
                   ? tr("Bonus (%1) = size - min = %2 - %3 = %4")
                         .arg(featureName(s.feature, s.modifier), n(0), n(1), value)
                   : tr("Bonus (%1) = max - size = %2 - %3 = %4")
                         .arg(featureName(s.feature, s.modifier), n(0), n(1), value);
    case RowStepKind::BonusClamped:
        return tr("Bonus clamped to 0 ... %1 (the size tolerance, max - min): %2 becomes %3")
            .arg(n(1), n(0), value);
    case RowStepKind::SizeIn:
        return tr("Size %1 within its limits %2 to %3%4").arg(n(0), n(1), n(2), slack);
    case RowStepKind::SizeOut:
        return tr("Size %1 outside its limits %2 to %3: SIZE, the feature is rejected whatever "
                  "its position")
            .arg(n(0), n(1), n(2));
    case RowStepKind::Allowed:
        return tr("Allowed = tolerance + bonus = %1 + %2 = %3").arg(n(0), n(1), value);
    case RowStepKind::Pass:
    case RowStepKind::FitPass:
        // The guarded rule passes only when the position plus U still fits: 0.15 + 0.02 = 0.17 in
        // a zone of 0.2.
        if (guarded)
            return tr("%1%2 + U %3 = %4 \u2264 %5: PASS (guarded acceptance)%6%7")
                .arg(fitWord(RowStepKind::FitPass), n(0), u, plusU, n(1), used, slack);
        return tr("%1%2 \u2264 %3: PASS%4%5")
            .arg(fitWord(RowStepKind::FitPass), n(0), n(1), used, slack);
    case RowStepKind::Fail:
    case RowStepKind::FitFail:
        // It fails only when the position less U is still too large: 0.25 - 0.02 = 0.23 against
        // 0.2.
        if (guarded)
            return tr("%1%2 - U %3 = %4 > %5: FAIL (guarded acceptance)%6")
                .arg(fitWord(RowStepKind::FitFail), n(0), u, minusU, n(1), used);
        return tr("%1%2 > %3: FAIL%4").arg(fitWord(RowStepKind::FitFail), n(0), n(1), used);
    case RowStepKind::Undecided:
    case RowStepKind::FitUndecided:
        // The zone's limit lies between the two sums: for 0.19 with U 0.02 and a zone of 0.2, 0.21
        // is over and 0.17 is not. Markers that occur twice are filled in both places.
        return tr("%1%2 + U %3 = %4 > %5, but %2 - U %3 = %6 \u2264 %5: UNDECIDED, the "
                  "measurement cannot tell (guarded acceptance)%7")
            .arg(fitWord(RowStepKind::FitUndecided), n(0), u, plusU, n(1), minusU, used);
    case RowStepKind::FitTransform: {
        // The sign is told in words, so the angle is shown without it: -0.5 reads as 0.5 degrees
        // clockwise.
        const double degrees = s.operands.value(0);
        return tr("Fit: the measured points turned by %1\u00b0 %2 about c = (%3, %4), then moved "
                  "by t = (%5, %6)")
            .arg(strnum(std::abs(degrees), dp),
                 degrees < 0 ? tr("clockwise") : tr("counter-clockwise"), n(1), n(2), n(3), n(4));
    }
    case RowStepKind::FitFailed:
        return tr("Fit: %1").arg(s.text);
    case RowStepKind::FitPoint:
        return tr("Fitted point: (%1, %2) becomes (%3, %4)").arg(n(0), n(1), n(2), n(3));
    case RowStepKind::FitDeviation:
        return tr("Fit deviation %1 = fitted - basic = %2 - %3 = %4").arg(axis, n(0), n(1), value);
    case RowStepKind::FitPosition:
        return tr("Fit position = 2 x sqrt(%1 + %2) = %3").arg(squared(0), squared(1), value);
    case RowStepKind::FitAllowed:
        return s.own ? tr("Fit allowed = fit tolerance + bonus = %1 + %2 = %3 (the lower "
                          "segment)")
                           .arg(n(0), n(1), value)
                     : tr("Fit allowed = tolerance + bonus = %1 + %2 = %3").arg(n(0), n(1), value);
    case RowStepKind::FinalFit:
        return tr("Result: %1 (after the fit)").arg(verdictWord(s.verdict));
    case RowStepKind::FinalBoth:
        return tr("Result: %1 (its own fit tolerance: both segments must pass)")
            .arg(verdictWord(s.verdict));
    case RowStepKind::FinalSize:
        return tr("Result: SIZE (out of size whatever the fit)");
    case RowStepKind::ProjectionDecides:
        return tr("Both a length (%1) and a projected zone (%2 high) are given: the projected "
                  "zone decides")
            .arg(n(0), n(1));
    case RowStepKind::AxisLevel: {
        // Levels count downwards from the face, so a projected top is negative and is negated to
        // give a height: -12 reads as 12 above the face.
        const QString where =
            !s.end        ? tr("at the face")
            : s.projected ? tr("at the projected zone's top, %1 above the face")
                                .arg(fixed_text(-s.operands.value(0), 3, dp))
                          : tr("at the end, %1 deep").arg(fixed_text(s.operands.value(0), 3, dp));
        const QString fitWordText = s.fit ? tr("Fit: ") : QString();
        // Five operands must be tested before three, as a width's step meets both conditions. The
        // order is level, u, v, nx, ny, so the normal's parts pair with operands 1 and 2.
        if (s.operands.size() >= 5)
            return tr("%1Position %2 = 2 x |%3 x %4 + %5 x %6| = %7 (across the width)")
                .arg(fitWordText, where, n(3), n(1), n(4), n(2), value);
        if (s.operands.size() >= 3)
            return tr("%1Position %2 = 2 x sqrt(%3 + %4) = %5 (offset across the axis)")
                .arg(fitWordText, where, squared(1), squared(2), value);
        return tr("%1Position %2 = %3").arg(fitWordText, where, value);
    }
    case RowStepKind::AxisDecides: {
        // The magnitude serves both directions; the words "above" and "deep" tell them apart.
        const QString level = fixed_text(std::abs(s.operands.value(2)), 3, dp);
        const QString where = !s.end        ? tr("at the face (the start decides)")
                              : s.projected ? tr("at %1 above the face").arg(level)
                                            : tr("at %1 deep (the end decides)").arg(level);
        return tr("%1Position = the larger of the two ends = %2, %3")
            .arg(s.fit ? tr("Fit: ") : QString(), value, where);
    }
    case RowStepKind::AxisTilt:
        return tr("The axis is tilted %1\u00b0 from its basic direction; no length is given to "
                  "judge its ends")
            .arg(fixed_text(s.operands.value(0), 2, dp));
    // The operands are nx, ny, dx, dy and the direction, so 0 pairs with 2 and 1 with 3.
    case RowStepKind::WidthPosition:
        return tr("%1Position = 2 x |n . (dx, dy)| = 2 x |%2 x %3 + %4 x %5| = %6 (across the "
                  "width: n = (-sin, cos) of %7\u00b0)")
            .arg(s.fit ? tr("Fit: ") : QString(), n(0), n(2), n(1), n(3), value, n(4));
    }
    // Reached only by a kind without a case above: a new RowStepKind needs its own sentence, or
    // its line stays blank.
    return {};
}

QStringList row_working_lines(const RowSteps &steps, QStringView decimalPoint)
{
    QStringList lines;
    // One line for each step, empty ones included, so a line's index is also its step's index.
    for (const RowStep &s : steps)
        lines << row_step_text(s, decimalPoint);
    return lines;
}

} // namespace holvane::pattern
