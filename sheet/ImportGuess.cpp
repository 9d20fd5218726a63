// SPDX-License-Identifier: MIT
#include "sheet/ImportGuess.h"

#include "qif/QifReader.h"

#include "csv/CsvReader.h"
#include "csv/CsvText.h"
#include "datafile/TextEncoding.h"
#include "pattern/CmmAgreement.h"
#include "pattern/Columns.h"

#include <QCoreApplication>

#include <algorithm>

#include <string_view>

namespace holvane {

using pattern::Column;

namespace {

// "MeasX" -> "meas x", "X_NOM" -> "x nom", "Actual X [mm]" -> "actual x mm".
QStringList words(const QString &name)
{
    // Builds a lower-case copy with a space put in where a new word starts, then cuts it at the
    // spaces.
    QString spaced;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (i > 0 && c.isUpper()) {
            const QChar before = name[i - 1];
            const bool nextLower = i + 1 < name.size() && name[i + 1].isLower();
            // A capital starts a word after a small letter, or after another capital when a small
            // letter follows. So "USLMax" splits before the M (L before it, "a" after it) into
            // "usl max", while U, S and L stay together. Digits never cause a split.
            if (before.isLower() || (before.isUpper() && nextLower))
                spaced += u' ';
        }
        spaced += c.isLetterOrNumber() ? c.toLower() : QChar(u' ');
    }
    // Runs of punctuation leave no empty words, and a name without letters or digits gives an
    // empty list.
    return spaced.split(u' ', Qt::SkipEmptyParts);
}

bool anyOf(const QStringList &tokens, std::initializer_list<const char16_t *> list)
{
    // Whole words are compared, case included, so the lists must be in lower case and name each
    // form wanted: "tol" does not find "tols".
    for (const char16_t *word : list)
        if (tokens.contains(QString::fromUtf16(word)))
            return true;
    return false;
}

// Whether the column's samples are features' kinds (hole, cylinder, pin, slot...), at least one.
bool kindValues(const QList<QStringList> &samples, int column)
{
    // Stays false when all cells are blank or there are no samples, so a column needs positive
    // evidence. Short records and blank cells are passed over, but one filled cell with an unknown
    // word rejects the column.
    bool any = false;
    for (const QStringList &record : samples) {
        if (column >= record.size() || record[column].trimmed().isEmpty())
            continue;
        if (feature_kind(record[column]).isEmpty())
            return false;
        any = true;
    }
    return any;
}

struct Guess
{
    int column = -1; // the entry of pattern::sheet_columns()
    int score = 0;   // higher is surer
};

// The tests run from the most specific to the vaguest and the first that matches decides, so their
// order matters. The score only settles which of several header cells gets the same sheet column.
Guess guessOne(const QString &name, const QList<QStringList> &samples, int index)
{
    // The sheet's own names first.
    const QByteArray utf8 = name.toUtf8();
    // 5 is the highest score given here, so an exact sheet name can't be displaced by a guess from
    // words.
    if (const int column = pattern::sheet_column_from_header(
            std::string_view(utf8.data(), std::size_t(utf8.size())));
        column >= 0)
        return {column, 5};

    const QStringList t = words(name);
    if (t.isEmpty())
        return {};
    // A column of kinds of feature, whatever its name ("Type", "Element": cylinder, slot).
    if (anyOf(t, {u"feature", u"type", u"kind", u"element", u"geometry", u"shape"}) &&
        kindValues(samples, index))
        return {int(Column::Feature), 4};
    const bool nominal = anyOf(t, {u"nom", u"nominal", u"basic", u"theo", u"theoretical", u"target",
                                   u"ref", u"reference", u"design", u"cad", u"soll"});
    const bool actual =
        anyOf(t, {u"act", u"actual", u"meas", u"measured", u"measure", u"real", u"ist", u"found"});
    const bool deviation = anyOf(t, {u"dev", u"deviation", u"err", u"error", u"diff", u"delta"});
    const bool upper = anyOf(t, {u"max", u"maximum", u"upper", u"usl", u"hi", u"high", u"ul"});
    const bool lower = anyOf(t, {u"min", u"minimum", u"lower", u"lsl", u"lo", u"low", u"ll"});
    const bool tolerance = anyOf(t, {u"tol", u"tolerance", u"tols"});
    const bool size = anyOf(t, {u"dia", u"diam", u"diameter", u"size", u"d", u"bore"});
    const bool x = t.contains(QStringLiteral("x"));
    const bool y = t.contains(QStringLiteral("y"));

    // Must come before the axis and size tests: "X Pos Dev" would otherwise be taken for the X
    // coordinate through "pos".
    if (deviation)
        return {};
    // A name with both axes, such as "X/Y position", fits neither column and goes on to the later
    // tests.
    if (x != y) { // one axis
        if (actual)
            return {int(x ? Column::Mx : Column::My), 4};
        if (nominal)
            return {int(x ? Column::X : Column::Y), 4};
        // Nothing here says nominal or measured, so the score is 2 and a clearer name such as
        // "X_NOM", with 4, takes the column from it.
        if (t.size() == 1 || anyOf(t, {u"loc", u"location", u"coord", u"pos", u"position"}))
            return {int(x ? Column::X : Column::Y), 2};
        // Ends the search for a name with one axis, so that "Tol X" is not taken for the tolerance
        // below.
        return {};
    }
    // The CMM's own results of a position ("CMM Status", "CMM position").
    if (anyOf(t, {u"cmm"}) && anyOf(t, {u"status", u"position", u"pos"}))
        return {pattern::sheet_column_from_header(
                    anyOf(t, {u"status"}) ? pattern::CmmStatusColumn : pattern::CmmPositionColumn),
                3};
    // The columns of a datum feature, the uncertainty, the serial.
    if (anyOf(t, {u"serial", u"sn", u"sample"}))
        return {pattern::sheet_column_from_header(pattern::SerialColumnName), 3};
    // Ahead of the size tests, so "Size uncertainty" becomes the uncertainty and not a size.
    if (anyOf(t, {u"uncertainty", u"unc"}))
        return {int(Column::Uncertainty), 3};
    // Direction and boundary are tested before the plain datum, so "Datum direction" goes to the
    // direction column.
    if (anyOf(t, {u"direction", u"dir", u"angle", u"orientation"}))
        return {int(Column::Direction), 3};
    if (anyOf(t, {u"boundary", u"mmb", u"lmb", u"rmb", u"simulator"}))
        return {int(Column::Boundary), 3};
    if (anyOf(t, {u"datum"}))
        return {int(Column::Datum), 3};
    if (anyOf(t, {u"shift"}))
        return {int(Column::MaxShift), 3};
    // A tolerance that also speaks of a limit or a size is not the position's: "Size Tol" passes
    // this block and the next and gets no column.
    if (tolerance && !upper && !lower && !size) {
        if (anyOf(t, {u"fit", u"composite", u"segment", u"frtol", u"lower"}))
            return {int(Column::FitTolerance), 3};
        return {int(Column::Tolerance), 3};
    }
    // Limits go first, so "Measured max dia" is the upper limit. "Measured dia" scores 3 as the
    // size and a plain "Dia" 2.
    if (size && !tolerance) {
        if (upper)
            return {int(Column::SizeMax), 3};
        if (lower)
            return {int(Column::SizeMin), 3};
        if (actual)
            return {int(Column::Size), 3};
        if (!nominal)
            return {int(Column::Size), 2};
        // A nominal size is left unassigned, so that it can't fill the size column.
        return {};
    }
    if (anyOf(t, {u"modifier", u"mod", u"material"}))
        return {int(Column::Modifier), 3};
    if (anyOf(t, {u"pattern", u"group"}))
        return {int(Column::Pattern), 3};
    if (anyOf(t, {u"feature", u"type", u"kind"})) {
        // "Type" alone, when its samples were not all kinds of feature, says too little to serve
        // as an identifier.
        if (t.size() == 1 && t.first() == u"type")
            return {};
        return {int(Column::Id), 2};
    }
    if (anyOf(t, {u"id", u"name", u"label", u"ident", u"identifier", u"point", u"no", u"number",
                  u"hole", u"element"}))
        return {int(Column::Id), t.size() == 1 && t.first() == u"id" ? 3 : 2};
    return {};
}

} // namespace

ImportTable read_import_table(QByteArrayView bytes)
{
    ImportTable table;
    // A QIF file is imported as the table of its position characteristics.
    if (const std::string_view text(bytes.data(), std::size_t(bytes.size()));
        qif::looks_like_qif(text)) {
        const qif::QifTable qif = qif::read_qif(text, {});
        if (!qif.ok()) {
            table.error = QString::fromStdString(qif.error_text());
            return table;
        }
        return read_import_table(qif);
    }
    const std::string_view text =
        csv::without_byte_order_mark(std::string_view(bytes.data(), std::size_t(bytes.size())));
    // The first lines decide the delimiter.
    std::size_t end = 0;
    // Moves end past up to 20 line feeds, or to the end of the text when the last line has none:
    // for "a;b\n1;2" it goes to 4, then 7.
    for (int line = 0; line < 20 && end < text.size(); ++line) {
        const std::size_t feed = text.find('\n', end);
        end = feed == std::string_view::npos ? text.size() : feed + 1;
    }
    table.delimiter = csv::detect_delimiter(text.substr(0, end));

    csv::CsvRecords records(table.delimiter);
    const bool ok = records.parse(text, 1, true, [&](const csv::CsvRecord &record) {
        QStringList fields;
        for (const std::string_view field : record.fields)
            fields.append(
                decodeUtf8OrLatin1(QByteArrayView(field.data(), qsizetype(field.size()))));
        table.records.append(std::move(fields));
        return true;
    });
    // Records read before the error are dropped, so a failed table carries its message and no
    // partial data.
    if (!ok) {
        table.error = QCoreApplication::translate("ImportGuess", "line %1: %2")
                          .arg(records.errorLine())
                          .arg(QString::fromStdString(records.errorText()));
        table.records.clear();
    }
    return table;
}

ImportTable read_import_table(const qif::QifTable &table)
{
    ImportTable imported;
    const auto record = [](const std::vector<std::string_view> &cells) {
        QStringList fields;
        fields.reserve(qsizetype(cells.size()));
        for (const std::string_view cell : cells)
            fields.append(decodeUtf8OrLatin1(QByteArrayView(cell.data(), qsizetype(cell.size()))));
        return fields;
    };
    imported.records.reserve(qsizetype(table.rows.size() + 1));
    // The header goes in as an ordinary first record, giving the same layout as a delimited file
    // with its names on top.
    imported.records.append(record(qif::written_header(table)));
    for (std::size_t row = 0; row < table.rows.size(); ++row)
        imported.records.append(record(qif::written_row(table, row)));
    return imported;
}

int import_column_count()
{
    return int(pattern::sheet_columns().size());
}

QList<int> guess_import_columns(const QStringList &header, const QList<QStringList> &samples)
{
    const int count = import_column_count();
    // Indexed by sheet column; each value is a position in header, or -1 where no cell was found.
    QList<int> mapping(count, -1);
    QList<int> scores(count, 0);
    for (int i = 0; i < header.size(); ++i) {
        const Guess guess = guessOne(header[i], samples, i);
        // A cell without a guess carries column -1, which must not reach the lists below.
        if (guess.column < 0 || guess.column >= count)
            continue;
        // The surest cell wins; on a tie, the first.
        if (guess.score > scores[guess.column]) {
            // The cell that held this column before is left unmapped; it is not tried for another
            // column.
            scores[guess.column] = guess.score;
            mapping[guess.column] = i;
        }
    }
    return mapping;
}

QString feature_kind(QStringView word)
{
    static const std::initializer_list<std::pair<const char16_t *, const char16_t *>> kinds = {
        {u"hole", u"hole"}, {u"cylinder", u"hole"}, {u"circle", u"hole"},
        {u"pin", u"pin"},   {u"boss", u"pin"},      {u"shaft", u"pin"},
        {u"slot", u"slot"}, {u"tab", u"tab"},       {u"key", u"tab"},
    };
    // Blanks around the word and its case don't matter, but the whole word must match: " Cylinder
    // " gives "hole", "holes" gives an empty string.
    const QStringView trimmed = word.trimmed();
    for (const auto &[name, kind] : kinds)
        if (trimmed.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(kind);
    return {};
}

QString feature_cell(const QString &text)
{
    const QString kind = feature_kind(text);
    // An unknown word comes back exactly as it was, blanks included, so nothing the user's file
    // holds is lost.
    return kind.isEmpty() ? text : kind;
}

int guess_header_record(const QList<QStringList> &records)
{
    // Record 0 is the answer when no record names a column, and for an empty list too, so callers
    // must check that there is a record.
    int best = 0, bestCount = 0;
    for (int r = 0; r < records.size() && r < 30; ++r) {
        const auto mapping = guess_import_columns(records[r]);
        const int count =
            int(std::count_if(mapping.begin(), mapping.end(), [](int m) { return m >= 0; }));
        // Being strict, this keeps the earliest of equal records. With counts of 0 for a title, 5
        // for the names and 1 for a data row, the answer is 1.
        if (count > bestCount) {
            best = r;
            bestCount = count;
        }
    }
    return best;
}

QString qif_rows_note(std::size_t rows, const std::string &leftAside)
{
    QString note = QStringLiteral("%1 position characteristics are rows.").arg(rows);
    if (!leftAside.empty())
        note += QStringLiteral(" Other characteristics are not rows: %1.")
                    .arg(QString::fromStdString(leftAside));
    return note;
}

} // namespace holvane
