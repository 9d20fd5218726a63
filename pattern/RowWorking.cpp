// SPDX-License-Identifier: MIT
#include "pattern/RowWorking.h"

#include "text/NumberFormat.h"

#include <QCoreApplication>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace holvane::pattern {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RowWorking", text);
}

QString verdictWord(Verdict verdict)
{
    return QString::fromLatin1(verdict_text(verdict));
}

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
    RowStep s = step(pass        ? (fitted ? RowStepKind::FitPass : RowStepKind::Pass)
                     : undecided ? (fitted ? RowStepKind::FitUndecided : RowStepKind::Undecided)
                                 : (fitted ? RowStepKind::FitFail : RowStepKind::Fail),
                     {position, allowed}, position);
    s.verdict = pass ? Verdict::Pass : undecided ? Verdict::Undecided : Verdict::Fail;
    s.rule = row.rule;
    s.uncertainty = row.rule == DecisionRule::Guarded ? row.uncertainty : 0;
    const double u = s.uncertainty;
    s.slack = pass && position + u > allowed;
    s.used = used;
    return s;
}

QString featureName(Feature feature, Modifier modifier)
{
    const QString what = feature == Feature::Pin ? tr("pin") : tr("hole");
    return modifier == Modifier::Mmc ? tr("%1 at MMC").arg(what) : tr("%1 at LMC").arg(what);
}

QString percent(double value, QStringView decimalPoint)
{
    return fixed_text(value, 1, decimalPoint) + u" %"_s;
}

} // namespace

RowSteps row_working(const RowResult &row, const PatternFit *fit, const FittedRow *fitted)
{
    RowSteps steps;
    if (row.error()) {
        RowStep s;
        s.kind = RowStepKind::Error;
        s.verdict = Verdict::Error;
        s.text = QString::fromUtf8(row.message.data(), qsizetype(row.message.size()));
        steps << s;
        return steps;
    }
    RowStep dx = step(RowStepKind::Deviation, {row.mx, row.x}, row.dx);
    dx.axis = 'X';
    RowStep dy = step(RowStepKind::Deviation, {row.my, row.y}, row.dy);
    dy.axis = 'Y';
    steps << dx << dy << step(RowStepKind::Position, {row.dx, row.dy}, row.position);

    if (row.modifier == Modifier::Rfs) {
        steps << step(RowStepKind::NoBonus, {}, 0);
    } else {
        const double max = *row.sizeMax, min = *row.sizeMin, size = *row.size;
        RowStep bonus = step(RowStepKind::Bonus,
                             departs_from_min(row.feature, row.modifier) ? QList<double>{size, min}
                                                                         : QList<double>{max, size},
                             row.departure);
        bonus.feature = row.feature;
        bonus.modifier = row.modifier;
        steps << bonus;
        if (row.bonus != row.departure)
            steps << step(RowStepKind::BonusClamped, {row.departure, max - min}, row.bonus);
    }
    if (row.size && row.sizeMin && row.sizeMax) {
        RowStep size = step(row.sizeOut ? RowStepKind::SizeOut : RowStepKind::SizeIn,
                            {*row.size, *row.sizeMin, *row.sizeMax}, *row.size);
        size.slack = !row.sizeOut && (*row.size < *row.sizeMin || *row.size > *row.sizeMax);
        size.verdict = row.sizeOut ? Verdict::Size : Verdict::Pass;
        steps << size;
    }
    steps << step(RowStepKind::Allowed, {row.tolerance, row.bonus}, row.allowed);
    if (!row.sizeOut)
        steps << comparison(row, false, row.verdict, row.position, row.allowed, row.used);

    if (!fit || !fitted || !fit->fitted())
        return steps;
    if (!fitted->valid) {
        RowStep s;
        s.kind = RowStepKind::FitFailed;
        s.text = QString::fromUtf8(fitted->message.data(), qsizetype(fitted->message.size()));
        steps << s;
        return steps;
    }
    const FitTransform &t = fit->result.transform;
    steps << step(RowStepKind::FitTransform,
                  {t.rotation * 180 / std::numbers::pi, t.cx, t.cy, t.tx, t.ty}, 0);
    const double px = row.x + fitted->dx, py = row.y + fitted->dy;
    steps << step(RowStepKind::FitPoint, {row.mx, row.my, px, py}, 0);
    RowStep fdx = step(RowStepKind::FitDeviation, {px, row.x}, fitted->dx);
    fdx.axis = 'X';
    RowStep fdy = step(RowStepKind::FitDeviation, {py, row.y}, fitted->dy);
    fdy.axis = 'Y';
    steps << fdx << fdy
          << step(RowStepKind::FitPosition, {fitted->dx, fitted->dy}, fitted->position);
    RowStep allowed = step(RowStepKind::FitAllowed, {row.fitTolerance, row.bonus}, fitted->allowed);
    allowed.own = row.ownFitTolerance;
    steps << allowed;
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
    RowStep last =
        step(row.ownFitTolerance ? RowStepKind::FinalBoth : RowStepKind::FinalFit, {}, 0);
    last.verdict = final;
    steps << last;
    return steps;
}

QString row_step_text(const RowStep &s, QStringView dp)
{
    const auto n = [&s, dp](qsizetype i) {
        return i < s.operands.size() ? strnum(s.operands[i], dp) : QString();
    };
    const auto squared = [&n](qsizetype i) {
        const QString shown = n(i);
        return (shown.startsWith(u'-') ? u'(' + shown + u')' : shown) + u'\u00b2';
    };
    const QString value = strnum(s.value, dp);
    const QString axis = QString(QLatin1Char(s.axis));
    const QString used = s.used ? tr(" (%1 of the zone)").arg(percent(*s.used, dp)) : QString();
    const QString slack = s.slack ? tr(" (within the 1e-9 allowance for rounding)") : QString();
    // The guarded rule's sums: position + U and position - U.
    const bool guarded = s.rule == DecisionRule::Guarded;
    const QString u = strnum(s.uncertainty, dp);
    const QString plusU =
        s.operands.size() >= 1 ? strnum(s.operands[0] + s.uncertainty, dp) : QString();
    const QString minusU =
        s.operands.size() >= 1 ? strnum(s.operands[0] - s.uncertainty, dp) : QString();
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
        if (guarded)
            return tr("%1%2 + U %3 = %4 \u2264 %5: PASS (guarded acceptance)%6%7")
                .arg(fitWord(RowStepKind::FitPass), n(0), u, plusU, n(1), used, slack);
        return tr("%1%2 \u2264 %3: PASS%4%5")
            .arg(fitWord(RowStepKind::FitPass), n(0), n(1), used, slack);
    case RowStepKind::Fail:
    case RowStepKind::FitFail:
        if (guarded)
            return tr("%1%2 - U %3 = %4 > %5: FAIL (guarded acceptance)%6")
                .arg(fitWord(RowStepKind::FitFail), n(0), u, minusU, n(1), used);
        return tr("%1%2 > %3: FAIL%4").arg(fitWord(RowStepKind::FitFail), n(0), n(1), used);
    case RowStepKind::Undecided:
    case RowStepKind::FitUndecided:
        return tr("%1%2 + U %3 = %4 > %5, but %2 - U %3 = %6 \u2264 %5: UNDECIDED, the "
                  "measurement cannot tell (guarded acceptance)%7")
            .arg(fitWord(RowStepKind::FitUndecided), n(0), u, plusU, n(1), minusU, used);
    case RowStepKind::FitTransform: {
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
    }
    return {};
}

QStringList row_working_lines(const RowSteps &steps, QStringView decimalPoint)
{
    QStringList lines;
    for (const RowStep &s : steps)
        lines << row_step_text(s, decimalPoint);
    return lines;
}

} // namespace holvane::pattern
