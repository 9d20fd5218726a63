// SPDX-License-Identifier: MIT
#include "datafile/DataFile.h"

#include "datafile/IniDocument.h"
#include "datafile/SafeFile.h"

#include <QCoreApplication>
#include <QDir>

namespace holvane {

namespace {

// Turns a data file's bytes into the main window's values and back, with the dataFileEntries table
// driving both directions. Opening reads the file, parses it into an IniDocument and looks each
// entry up by key; saving reads the existing file first, sets the entries in that document and
// writes the whole document out. Flags pass through parseWholeNumber on the way in, and file
// errors come back as a translated message in DataFileResult.
int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The text in what is also the translation lookup key. Both arguments go into one arg() call, so a
// path that itself contains "%2" is not filled in a second time.
QString fileMessage(const char *what, const QString &path, const QString &reason)
{
    return QCoreApplication::translate("DataFile", what)
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

std::optional<std::int32_t> parseWholeNumber(QStringView text)
{
    if (text.startsWith(u'$') || text.startsWith(u"0x") || text.startsWith(u"0X")) {
        const QStringView digits = text.sliced(text.front() == u'$' ? 1 : 2);
        if (digits.isEmpty())
            return std::nullopt;
        std::uint32_t value = 0;
        for (const QChar c : digits) {
            const int digit = hexDigitValue(c.unicode());
            // Tested before the shift: above 0x0FFFFFFF another digit would push bits out of the
            // top. Leading zeros don't count towards this, so "$00000000FF" is still 255.
            if (digit < 0 || value > 0x0FFFFFFFu)
                return std::nullopt;
            value = value << 4 | std::uint32_t(digit);
        }
        return std::int32_t(value); // the 32-bit pattern, as "$FFFFFFFF" is -1
    }

    QStringView digits = text;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        digits = text.sliced(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Magnitude limit: 2^31 for a negative number, 2^31 - 1 otherwise.
    const std::int64_t limit = negative ? std::int64_t(1) << 31 : (std::int64_t(1) << 31) - 1;
    std::int64_t magnitude = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        // Checking after each digit keeps magnitude far from 64-bit overflow however long the text
        // is. "2147483648" is rejected here, while "-2147483648" passes.
        if (magnitude > limit)
            return std::nullopt;
    }
    return std::int32_t(negative ? -magnitude : magnitude);
}

DataFileValues valuesOf(const IniDocument &document)
{
    DataFileValues values;
    for (const DataFileEntry &entry : dataFileEntries) {
        const std::optional<QString> value = document.value(dataFileSection, entry.key);
        if (entry.kind == DataFileEntryKind::Text) {
            values.texts[entry.slot] = value.value_or(QString());
        } else {
            const std::optional<std::int32_t> number =
                value ? parseWholeNumber(*value) : std::nullopt;
            // Any nonzero number sets the flag, so "-1" and "$10" both do. A value such as "yes"
            // is no number and leaves the default, which is true for DiaCheckBox.
            values.flags[entry.slot] = number ? *number != 0 : entry.flagDefault;
        }
    }
    return values;
}

DataFileValues readDataFile(QByteArrayView bytes)
{
    return valuesOf(IniDocument::read(bytes));
}

void storeValues(IniDocument &document, const DataFileValues &values)
{
    for (const DataFileEntry &entry : dataFileEntries) {
        const QString key = entry.key.toString();
        // Flags are normalised on the way out: one read as "-1" is stored as "1".
        if (entry.kind == DataFileEntryKind::Text)
            document.setValue(dataFileSection, key, values.texts[entry.slot]);
        else
            document.setValue(dataFileSection, key,
                              values.flags[entry.slot] ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

QByteArray updateDataFile(QByteArrayView existing, const DataFileValues &values)
{
    IniDocument document = IniDocument::read(existing);
    storeValues(document, values);
    return document.write();
}

DataFileResult openDataFile(const QString &path)
{
    const FileReadResult file = readRegularFile(path);
    switch (file.status) {
    case FileReadResult::Status::Read:
    case FileReadResult::Status::Missing:
        return {{}, readDataFile(file.bytes)};
    case FileReadResult::Status::Refused:
    case FileReadResult::Status::Failed:
        break;
    }
    // The values beside an error are only defaults, so ok() has to be checked before they are
    // used.
    return {fileMessage("Cannot read file %1:\n%2.", path, file.error), {}};
}

DataFileResult saveDataFile(const QString &path, const DataFileValues &values)
{
    // The existing file is read first so that its other sections survive.
    const FileReadResult existing = readRegularFile(path);
    switch (existing.status) {
    case FileReadResult::Status::Read:
    case FileReadResult::Status::Missing:
        break;
    case FileReadResult::Status::Refused:
        return {fileMessage("Cannot write file %1:\n%2.", path, existing.error), {}};
    // Going on with a file that could not be read would write a document without its other
    // sections.
    case FileReadResult::Status::Failed:
        return {fileMessage("Cannot read file %1:\n%2.", path, existing.error), {}};
    }
    const FileWriteResult written = writeFileSafely(path, updateDataFile(existing.bytes, values));
    if (!written.ok())
        return {fileMessage("Cannot write file %1:\n%2.", path, written.error), {}};
    return {};
}

} // namespace holvane
