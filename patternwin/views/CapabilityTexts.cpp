// SPDX-License-Identifier: MIT
#include "patternwin/views/CapabilityTexts.h"

#include "pattern/Columns.h"
#include "sheet/ShownText.h"
#include "text/NumberFormat.h"

#include <QCoreApplication>

#include <array>

namespace holvane {

namespace {

// Turns a model's capability results into the text and plot data that a view or a report shows.
// Callers address columns by their position in Shown; each entry there names a FileColumn, which
// is the position in pattern::CapabilityHeader, so display order and file order stay apart.
// Characteristics are addressed by their index in model.characteristics(). An index out of range
// gives an empty or neutral answer, so the -1 that the two searches return for "none" can be
// passed straight on. Nothing is cached: each call reads the model as it is then.
QString tr(const char *text)
{
    // The context must be the same string as in the QT_TRANSLATE_NOOP entries of Shown, because
    // the translation is looked up by context and source text together.
    return QCoreApplication::translate("CapabilityTexts", text);
}

// The columns of holvane-batch --capability (pattern/Columns.h: CapabilityHeader), by position.
enum FileColumn {
    // Counts from 0 and indexes CapabilityHeader directly, so the enumerators must stand in the
    // header's order. One put in the middle would shift every later column to a wrong name.
    PatternColumn,
    IdColumn,
    N,
    Out,
    MeanDx,
    MeanDy,
    SdDx,
    SdDy,
    Corr,
    MeanPosition,
    MaxPosition,
    Ppm,
    Ppk,
    Pp,
    Message,
    PpkLower,
    Capable,
    Model,
};

// The columns as the view and a report show them: the verdict first (feature, parts, out, Ppk,
// its bound, ppm, capable), then the rest. Each with its title and what it holds.
struct ShownColumn
{
    // The link to the file's column: it selects the name in the header and the case in
    // capability_cell.
    FileColumn file;
    bool numeric;
    // Title and hint hold the untranslated source text. They are translated at each call, since a
    // constexpr table is built before any translator is installed.
    const char *title;
    const char *hint;
};

// The row's place here is the column number callers use: column 3 is Ppk, which stands at position
// 12 in the file. Rows may be reordered freely as long as each FileColumn appears once. The size
// is written out, so a row removed without lowering 18 would leave a zeroed last entry, with
// PatternColumn and null texts.
constexpr std::array<ShownColumn, 18> Shown = {{
    {IdColumn, false, QT_TRANSLATE_NOOP("CapabilityTexts", "Feature"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The feature's ID: its samples are the parts' rows")},
    {N, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Parts"),
     QT_TRANSLATE_NOOP("CapabilityTexts",
                       "The samples in the figures: not ERROR, with a zone above 0")},
    {Out, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Out"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The samples whose final result is FAIL or SIZE")},
    {Ppk, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Ppk"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The capability index of the share expected outside")},
    {PpkLower, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Lower bound"),
     QT_TRANSLATE_NOOP("CapabilityTexts",
                       "Ppk is at least this with 95 % confidence (from the number of parts)")},
    {Ppm, true, QT_TRANSLATE_NOOP("CapabilityTexts", "ppm out"),
     QT_TRANSLATE_NOOP("CapabilityTexts",
                       "Parts per million expected outside the zone, from the normal "
                       "distribution fitted to the deviations in zone units")},
    {Capable, false, QT_TRANSLATE_NOOP("CapabilityTexts", "Capable"),
     QT_TRANSLATE_NOOP("CapabilityTexts",
                       "Whether Ppk (or its lower bound, when ticked) reaches the target")},
    {Model, false, QT_TRANSLATE_NOOP("CapabilityTexts", "Model"),
     QT_TRANSLATE_NOOP("CapabilityTexts",
                       "Whether the deviations follow the normal model behind ppm and Ppk "
                       "(Mardia's test, 20 parts or more)")},
    {Pp, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Pp"),
     QT_TRANSLATE_NOOP("CapabilityTexts",
                       "The same with the mean at the zone's centre: what centring would give")},
    {MeanPosition, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Mean position"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The mean of the final true positions")},
    {MaxPosition, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Largest position"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The largest final true position")},
    {MeanDx, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Mean \u0394X"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The mean of the final dX")},
    {MeanDy, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Mean \u0394Y"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The mean of the final dY")},
    {SdDx, true, QT_TRANSLATE_NOOP("CapabilityTexts", "SD \u0394X"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The standard deviation of the final dX")},
    {SdDy, true, QT_TRANSLATE_NOOP("CapabilityTexts", "SD \u0394Y"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The standard deviation of the final dY")},
    {Corr, true, QT_TRANSLATE_NOOP("CapabilityTexts", "Correlation"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The correlation of the final dX and dY")},
    {PatternColumn, false, QT_TRANSLATE_NOOP("CapabilityTexts", "Pattern"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "The pattern")},
    {Message, false, QT_TRANSLATE_NOOP("CapabilityTexts", "Message"),
     QT_TRANSLATE_NOOP("CapabilityTexts", "Why figures are missing, or what to watch out for")},
}};

// An absent index gives an empty text, not a zero, so that a figure that could not be computed is
// not read as a bad one.
QString index_text(const std::optional<capability::CapabilityIndex> &index,
                   const QString &decimalPoint)
{
    if (!index)
        return {};
    // Asked before the value is formatted: where beyond_text has a wording for the index, that
    // wording replaces the number.
    if (const char *beyond = capability::beyond_text(*index))
        return QString::fromLatin1(beyond);
    return fixed_text(index->value, 2, decimalPoint);
}

// Does no range check; the column comes from an entry of Shown.
QString file_name(FileColumn column)
{
    const std::string_view name = pattern::CapabilityHeader[std::size_t(column)];
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

} // namespace

int capability_column_count()
{
    // Stops the build when the header gains or loses a column without Shown following. It compares
    // the counts only, not the order or the names.
    static_assert(Shown.size() == pattern::CapabilityHeader.size());
    return int(Shown.size());
}

QString capability_column_name(int column)
{
    // The negative test has to come before the cast: -1 as a size_t would be a huge index.
    if (column < 0 || column >= capability_column_count())
        return {};
    return file_name(Shown[std::size_t(column)].file);
}

QString capability_column_title(int column)
{
    if (column < 0 || column >= capability_column_count())
        return {};
    return tr(Shown[std::size_t(column)].title);
}

// The inverse of capability_column_name: it takes a name from the file's header and gives the
// shown position, so the name at header position 12 gives 3. The match is exact, including case.
int capability_column_named(std::string_view name)
{
    for (std::size_t c = 0; c < Shown.size(); ++c)
        if (pattern::CapabilityHeader[std::size_t(Shown[c].file)] == name)
            return int(c);
    return -1;
}

QString capability_column_hint(int column)
{
    if (column < 0 || column >= capability_column_count())
        return {};
    // Both texts go in with one call of arg, so a marker such as %2 inside the hint would not be
    // taken for a placeholder.
    return tr("%1 (%2 in holvane-batch's capability file)")
        .arg(tr(Shown[std::size_t(column)].hint), capability_column_name(column));
}

bool capability_numeric_column(int column)
{
    return column >= 0 && column < capability_column_count() && Shown[std::size_t(column)].numeric;
}

// Judges against the target held by the model, so the answer can change with the target while the
// results stay the same. An index out of range counts as too few parts.
capability::CapabilityVerdict capability_verdict_of(const TPatternModel &model, int characteristic)
{
    if (characteristic < 0 || characteristic >= int(model.characteristics().size()))
        return capability::CapabilityVerdict::TooFewParts;
    return capability::capability_verdict(
        model.characteristics()[std::size_t(characteristic)].result, model.capabilityTarget());
}

// There is no default label, so a compiler can warn when a verdict is added without a text.
QString capability_verdict_text(capability::CapabilityVerdict verdict)
{
    switch (verdict) {
    case capability::CapabilityVerdict::Capable:
        return tr("capable");
    case capability::CapabilityVerdict::NotCapable:
        return tr("not capable");
    case capability::CapabilityVerdict::TooFewParts:
        break;
    }
    return tr("too few parts");
}

QString capability_model_note(const TPatternModel &model, int characteristic)
{
    if (characteristic < 0 || characteristic >= int(model.characteristics().size()))
        return {};
    const capability::CapabilityResult &r =
        model.characteristics()[std::size_t(characteristic)].result;
    // An empty note therefore covers both a model that fits and one that was not checked.
    if (capability::model_verdict(r) != capability::ModelVerdict::NotNormal)
        return {};
    return tr("The deviations of %1 are not normal (p = %2): ppm and Ppk are estimates under a "
              "model the data does not follow.")
        .arg(characteristic_name(model, characteristic),
             r.model_p && *r.model_p < 0.001 ? tr("< 0.001")
                                             : fixed_text(*r.model_p, 3, model.decimalPoint()));
}

QString capability_cell(const TPatternModel &model, int characteristic, int column)
{
    if (characteristic < 0 || characteristic >= int(model.characteristics().size()) || column < 0 ||
        column >= capability_column_count())
        return {};
    const TPatternModel::Characteristic &c = model.characteristics()[std::size_t(characteristic)];
    const capability::CapabilityResult &r = c.result;
    const QString dp = model.decimalPoint();
    // Keeps a missing figure an empty cell, distinct from a computed 0.
    const auto length = [&dp](const std::optional<double> &value) {
        return value ? strnum(*value, dp) : QString();
    };
    // Switches on the file's column, not on the shown position, so reordering Shown needs no
    // change here.
    switch (Shown[std::size_t(column)].file) {
    case PatternColumn:
        return shown_text(c.pattern);
    case IdColumn:
        return shown_text(c.id);
    case N:
        return QString::number(r.n);
    case Out:
        return QString::number(r.out);
    case MeanDx:
        return length(r.mean_dx);
    case MeanDy:
        return length(r.mean_dy);
    case SdDx:
        return length(r.sd_dx);
    case SdDy:
        return length(r.sd_dy);
    case Corr:
        return length(r.corr);
    case MeanPosition:
        return length(r.mean_position);
    case MaxPosition:
        return length(r.max_position);
    case Ppm:
        return r.ppm ? fixed_text(*r.ppm, 1, dp) : QString();
    case Ppk:
        return index_text(r.ppk, dp);
    case Pp:
        return index_text(r.pp, dp);
    case Message:
        return QString::fromStdString(r.message());
    case PpkLower:
        return index_text(r.ppk_lower, dp);
    // Goes through capability_verdict_of, so that the cell agrees with what other callers of that
    // function get.
    case Capable:
        return capability_verdict_text(capability_verdict_of(model, characteristic));
    case Model:
        switch (capability::model_verdict(r)) {
        case capability::ModelVerdict::Normal:
            return tr("normal");
        case capability::ModelVerdict::NotNormal:
            return tr("not normal");
        case capability::ModelVerdict::NotChecked:
            break;
        }
        // The break above leaves only the inner switch; a model that was not checked ends here
        // with an empty cell.
        return {};
    }
    return {};
}

CapabilityPlotContent capability_plot_content(const TPatternModel &model, int characteristic)
{
    CapabilityPlotContent content;
    // Set before the range check, so even the empty content carries the model's decimal point.
    content.decimalPoint = model.decimalPoint();
    if (characteristic < 0 || characteristic >= int(model.characteristics().size()))
        return content;
    const TPatternModel::Characteristic &c = model.characteristics()[std::size_t(characteristic)];
    content.title = characteristic_name(model, characteristic);
    content.samples.reserve(c.samples.size());
    for (const TPatternModel::CapabilityPoint &point : c.samples) {
        CapabilityPlotSample s;
        s.row = point.row;
        s.label = shown_text(model.serialOf(point.row), 24);
        s.takesPart = point.takesPart;
        s.ux = point.ux;
        s.uy = point.uy;
        s.used = point.used;
        s.out = point.out;
        content.samples.push_back(std::move(s));
    }
    // Without zone_units the content has its samples but no normal. The values are passed by
    // position: both means, both variances (not standard deviations), then the covariance.
    if (const auto &n = c.result.zone_units)
        content.normal = CapabilityPlotNormal{n->mean_x, n->mean_y, n->var_x, n->var_y, n->cov_xy};
    return content;
}

// Gives -1 when no characteristic has both a ppm and a Ppk, which includes an empty model.
int worst_characteristic(const TPatternModel &model)
{
    int worst = -1;
    for (int i = 0; i < int(model.characteristics().size()); ++i) {
        const capability::CapabilityResult &r = model.characteristics()[std::size_t(i)].result;
        // Both figures are needed, as the comparison below dereferences them for the candidate and
        // for the worst so far.
        if (!r.ppm || !r.ppk)
            continue;
        if (worst < 0) {
            worst = i;
            continue;
        }
        const capability::CapabilityResult &w = model.characteristics()[std::size_t(worst)].result;
        // The larger ppm is worse; Ppk decides only when the ppm are exactly equal. With ppm 0 for
        // both, a Ppk of 1.8 is worse than 2.1. If both figures are equal, the earlier
        // characteristic stays.
        if (*r.ppm > *w.ppm || (*r.ppm == *w.ppm && r.ppk->value < w.ppk->value))
            worst = i;
    }
    return worst;
}

QString characteristic_name(const TPatternModel &model, int characteristic)
{
    if (characteristic < 0 || characteristic >= int(model.characteristics().size()))
        return {};
    const TPatternModel::Characteristic &c = model.characteristics()[std::size_t(characteristic)];
    // Without a pattern the ID stands alone, which avoids a name with a gap such as "Pattern , 3".
    if (c.pattern.isEmpty())
        return shown_text(c.id);
    return tr("Pattern %1, %2").arg(shown_text(c.pattern), shown_text(c.id));
}

// The pieces join into one literal, which is also the key of its translation: changing any word
// loses the translated text until that is updated too. As an example of the formula in it, p =
// 0.00135 is 1350 ppm; the normal quantile of 0.99865 is about 3, so Ppk is about 1.
QString capability_method_text()
{
    return tr(
        "How the capability is computed. Each part's rows with the same pattern and serial are "
        "one part; the rows with the same pattern and ID across the parts are one feature's "
        "samples. Each sample's final deviation (dX, dY, after the fit when there is one) is "
        "divided by its own zone's radius (half the allowed diameter, with that part's bonus), "
        "so that every part's zone is the unit circle. A normal distribution in two dimensions "
        "is fitted to these points (their mean and their covariance), and p is the probability "
        "that a point of it falls outside the unit circle, integrated exactly rather than "
        "approximated: ppm is p in parts per million and Ppk = \u03a6\u207b\u00b9(1 \u2212 p)/3, "
        "\u03a6\u207b\u00b9 the standard normal quantile. Pp is the same with the mean moved to "
        "the zone's centre: what centring the process would give. A Cpk computed from the true "
        "position values as if they were a normal variable is wrong: a position is the length of "
        "a two-dimensional deviation, never below 0 and not normally distributed; with the upper "
        "limit alone it overstates the capability of a centred process (0.89 where the share "
        "outside gives 0.76), and with 0 as a lower limit it no longer depends on the tolerance.");
}

} // namespace holvane
