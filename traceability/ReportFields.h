// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// What an inspection report says about the part and the inspection, besides the numbers: the
// fields the report dialog asks for. Every window's report uses them, and a pattern's CSV file
// may carry them as "#" comment lines before its header.
namespace holvane {

// Unstated: the document says nothing of its units (the report shows the field empty).
enum class Units { Unstated, Inch, Millimetre };

struct ReportFields
{
    QString partNumber{};
    QString revision{};
    QString drawing{};
    QString balloon{};             // the characteristic's number on the drawing
    QString featureControlFrame{}; // as written on the drawing, e.g. "⌖ Ø0.014 Ⓜ A B C"
    Units units = Units::Unstated;
    QString serial{}; // serial or lot number
    QString operation{};
    QString inspector{};
    QString instrument{}; // instrument or gauge
    QString notes{};      // may hold line breaks
    QString dateTime{};   // ISO 8601, as the user left it

    bool operator==(const ReportFields &) const = default;
};

// "in", "mm", or empty when unstated.
QString units_text(Units units);

// The fields in the order the report shows them, each as its label ("Part number") and its
// value as text (the units as units_text).
struct ReportFieldRow
{
    QString label;
    QString value;
};
QList<ReportFieldRow> report_field_rows(const ReportFields &fields);

// One "#" comment line per field, every field in the order above, e.g.
//   # Part number: 4711-A
//   # Units: mm
//   # Notes: first line\nsecond line
// A backslash in a value is written "\\", a line feed "\n" and a carriage return "\r", so that
// every field stays on its line.
QStringList to_comment_lines(const ReportFields &fields);

// The fields from comment lines as to_comment_lines writes them. Other lines (not starting with
// "#", or naming no field) are skipped; a field without a line stays empty. The units read
// "in"/"inch"/"inches" and "mm"/"millimetre(s)"/"millimeter(s)" in any case; anything else
// ("not given in the file") leaves them unstated. Names are matched without regard to case or
// blanks around them.
ReportFields from_comment_lines(const QStringList &lines);

// True when line is one of the comment lines to_comment_lines writes (it names a field).
bool is_field_comment_line(QStringView line);

// The current local date and time in ISO 8601 with its offset from UTC, to the second, e.g.
// "2024-05-17T14:03:09+02:00".
QString current_date_time_text();

// True when text is a date and time in ISO 8601 (extended format), e.g. "2024-05-17T14:03:09",
// with or without an offset.
bool is_iso_date_time(QStringView text);

// A short name for a report: "part, serial" (either alone when the other is empty), used as the
// PDF's title and as the file name offered.
QString report_title(const ReportFields &fields);

// The file name a report's save dialog offers: the report's title made safe for a file name, or
// "holvane-report", with ".pdf".
QString suggested_report_file_name(const ReportFields &fields);

// The units a text names ("mm", "inch"...), unstated for any other.
Units units_from_text(QStringView text);

} // namespace holvane
