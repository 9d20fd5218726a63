// SPDX-License-Identifier: MIT
#include "traceability/ReportFields.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

// Turns a ReportFields record into labelled rows, into "#" comment lines and back, and derives a
// report's title and file name from it. One table ties each field's fixed key, its label and its
// member together. The rows, the writer, the reader and the line test all loop over that table, so
// they agree on the names. The units are an enum rather than a string, so they pass through
// units_text and units_from_text instead of a member pointer.
QString tr(const char *text)
{
    return QCoreApplication::translate("ReportFields", text);
}

// The fields' names in comment lines: fixed, not translated, so that a file reads back
// whatever the language of the program that wrote it.
struct Field
{
    QStringView key;
    const char *label;
    QString ReportFields::*member; // nullptr: the units
};

// The order here is the order of the rows and of the comment lines. A new field must be entered
// here to be shown, written and read, and the array's size raised with it. Changing a key makes
// lines written under the former one unknown to the reader.
constexpr std::array<Field, 12> fields{{
    {u"Part number", "Part number", &ReportFields::partNumber},
    {u"Revision", "Revision", &ReportFields::revision},
    {u"Drawing", "Drawing", &ReportFields::drawing},
    {u"Balloon", "Balloon", &ReportFields::balloon},
    {u"Feature control frame", "Feature control frame", &ReportFields::featureControlFrame},
    {u"Units", "Units", nullptr},
    {u"Serial or lot", "Serial or lot", &ReportFields::serial},
    {u"Operation", "Operation", &ReportFields::operation},
    {u"Inspector", "Inspector", &ReportFields::inspector},
    {u"Instrument or gauge", "Instrument or gauge", &ReportFields::instrument},
    {u"Notes", "Notes", &ReportFields::notes},
    {u"Date and time", "Date and time", &ReportFields::dateTime},
}};

QString value_of(const ReportFields &f, const Field &field)
{
    return field.member ? f.*field.member : units_text(f.units);
}

QString escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // The value's own backslashes are doubled, so they cannot be confused with those added
        // here: a typed backslash and n comes back as those two characters, not as a line feed.
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else
            out += c;
    }
    return out;
}

QString unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // The index moves past the escaped character at once, so two backslashes and an n give one
        // backslash and a plain n.
        const QChar next = value[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u'r')
            out += u'\r';
        else
            out += next; // "\\", and any other escaped character as itself
    }
    return out;
}

} // namespace

QString units_text(Units units)
{
    switch (units) {
    case Units::Inch:
        return u"in"_s;
    case Units::Millimetre:
        return u"mm"_s;
    case Units::Unstated:
        break;
    }
    return {};
}

Units units_from_text(QStringView text)
{
    // The whole trimmed text must match: " MM " is millimetres, "5 mm" is Unstated.
    const QString name = text.trimmed().toString().toLower();
    if (name == u"in"_s || name == u"inch"_s || name == u"inches"_s)
        return Units::Inch;
    if (name == u"mm"_s || name == u"millimetre"_s || name == u"millimetres"_s ||
        name == u"millimeter"_s || name == u"millimeters"_s)
        return Units::Millimetre;
    return Units::Unstated;
}

QList<ReportFieldRow> report_field_rows(const ReportFields &f)
{
    QList<ReportFieldRow> rows;
    for (const Field &field : fields)
        rows.append({tr(field.label), value_of(f, field)});
    return rows;
}

QStringList to_comment_lines(const ReportFields &f)
{
    QStringList lines;
    // Empty fields are written too, with nothing after the colon and its blank.
    for (const Field &field : fields)
        lines << u"# "_s + field.key.toString() + u": "_s + escaped(value_of(f, field));
    return lines;
}

ReportFields from_comment_lines(const QStringList &lines)
{
    ReportFields f;
    for (const QString &line : lines) {
        if (!line.startsWith(u'#'))
            continue;
        const QStringView body = QStringView(line).mid(1);
        // The first colon ends the name, so the colons of a time such as 14:03:09 stay in the
        // value.
        const qsizetype colon = body.indexOf(u':');
        if (colon < 0)
            continue;
        const QStringView key = body.left(colon).trimmed();
        QStringView value = body.mid(colon + 1);
        if (value.startsWith(u' '))
            value = value.mid(1); // the blank after the colon belongs to the form
        // When two lines name the same field, the later one wins.
        for (const Field &field : fields) {
            if (key.compare(field.key, Qt::CaseInsensitive) != 0)
                continue;
            if (field.member)
                f.*field.member = unescaped(value);
            else
                f.units = units_from_text(value);
        }
    }
    return f;
}

// Splits the line just as from_comment_lines does, so the two must change together: a line
// accepted here is one that function stores.
bool is_field_comment_line(QStringView line)
{
    if (!line.startsWith(u'#'))
        return false;
    const QStringView body = line.mid(1);
    const qsizetype colon = body.indexOf(u':');
    if (colon < 0)
        return false;
    const QStringView key = body.left(colon).trimmed();
    return std::any_of(fields.begin(), fields.end(), [key](const Field &field) {
        return key.compare(field.key, Qt::CaseInsensitive) == 0;
    });
}

QString current_date_time_text()
{
    const QDateTime now = QDateTime::currentDateTime();
    // A plain local time is written without its offset; the conversion to a fixed offset makes
    // toString append it.
    return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

bool is_iso_date_time(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    // A date alone is ISO 8601 too, but a report wants the time.
    return trimmed.contains(u'T') && QDateTime::fromString(trimmed, Qt::ISODate).isValid();
}

QString report_title(const ReportFields &f)
{
    const QString part = f.partNumber.trimmed();
    const QString serial = f.serial.trimmed();
    // With one of them empty the sum is the other alone, and with both empty it is empty, without
    // a stray comma.
    if (part.isEmpty() || serial.isEmpty())
        return part + serial;
    return part + u", "_s + serial;
}

QString suggested_report_file_name(const ReportFields &fields)
{
    QString name = report_title(fields);
    // Each run of other characters becomes one hyphen: "4711-A, 12/7" gives "4711-A-12-7".
    name.replace(QRegularExpression(u"[^A-Za-z0-9._-]+"_s), u"-"_s);
    // Hyphens and points at the start and hyphens at the end go. A title with no allowed character
    // is a single hyphen by now, so it ends up empty and takes the fallback name.
    name.remove(QRegularExpression(u"^[-.]+|-+$"_s));
    return (name.isEmpty() ? u"holvane-report"_s : name) + u".pdf"_s;
}

} // namespace holvane
