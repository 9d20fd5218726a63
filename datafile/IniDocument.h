// SPDX-License-Identifier: MIT
#pragma once

#include "datafile/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace holvane {

// One line of a section: an entry (key "=" value) or a line without "=", which has no key and
// keeps its whole text in `value`.
struct IniLine
{
    std::optional<QString> key;
    QString value;

    friend bool operator==(const IniLine &, const IniLine &) = default;
};

struct IniSection
{
    QString name;
    QList<IniLine> lines;

    friend bool operator==(const IniSection &, const IniSection &) = default;
};

// A data file held in memory while it is read or rewritten: its sections in file order (never
// merged, even when a name repeats) and the encoding it was read in, which is the one it is
// written back in.
class IniDocument
{
public:
    // Parses a data file's bytes. Empty bytes, like a file that does not exist, give a UTF-8
    // document without sections.
    static IniDocument read(QByteArrayView bytes);

    // The whole file: byte-order mark, then each section's header, lines and one empty line,
    // every line ended by a line feed. A section name, key or value is written up to its first
    // CR, LF or NUL, so that no text can add lines, keys or sections of its own.
    QByteArray write() const;

    // The first section whose name equals `name` regardless of case, or null.
    const IniSection *section(QStringView name) const;
    // The value of the first line with `key` (regardless of case) in that section.
    std::optional<QString> value(QStringView sectionName, QStringView key) const;

    // Replaces the first line with `key` (regardless of case) in the first section named
    // `sectionName` by key "=" value, key spelled as given here; appends the line to that
    // section when no line has the key, and the section at the end when there is none.
    void setValue(QStringView sectionName, const QString &key, const QString &value);

    TextEncoding encoding = TextEncoding::Utf8;
    QList<IniSection> sections;

    friend bool operator==(const IniDocument &, const IniDocument &) = default;
};

} // namespace holvane
