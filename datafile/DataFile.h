// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace holvane {

class IniDocument;

// The section of a data file that holds the main window's inputs.
inline constexpr QStringView dataFileSection = u"Holvane";

enum class DataFileEntryKind { Text, Flag };

struct DataFileEntry
{
    QStringView key;     // spelled as it is written
    QStringView control; // objectName of the main window's control that holds the value
    DataFileEntryKind kind;
    int slot;         // index into DataFileValues::texts or DataFileValues::flags
    bool flagDefault; // a flag's state when its key is missing or not a whole number
};

inline constexpr int dataFileTextCount = 10;
inline constexpr int dataFileFlagCount = 2;

// The twelve entries in the order Save writes them and Open assigns them. The order matters on
// Open: each assignment recomputes the results, which may empty a minimum box, before the next
// one is made. "DiaCheckBox" is spelled with a capital B although its control is DiaCheckbox.
inline constexpr std::array<DataFileEntry, dataFileTextCount + dataFileFlagCount> dataFileEntries{{
    {u"Tolerance", u"Tolerance", DataFileEntryKind::Text, 0, false},
    {u"MaxHoleDia", u"MaxHoleDia", DataFileEntryKind::Text, 1, false},
    {u"MinHoleDia", u"MinHoleDia", DataFileEntryKind::Text, 2, false},
    {u"MaxYDim", u"MaxYDim", DataFileEntryKind::Text, 3, false},
    {u"MinYDim", u"MinYDim", DataFileEntryKind::Text, 4, false},
    {u"MaxXDim", u"MaxXDim", DataFileEntryKind::Text, 5, false},
    {u"MinXDim", u"MinXDim", DataFileEntryKind::Text, 6, false},
    {u"ActualHoleDia", u"ActualHoleDia", DataFileEntryKind::Text, 7, false},
    {u"ActualYDim", u"ActualYDim", DataFileEntryKind::Text, 8, false},
    {u"ActualXDim", u"ActualXDim", DataFileEntryKind::Text, 9, false},
    {u"DiaCheckBox", u"DiaCheckbox", DataFileEntryKind::Flag, 0, true},
    {u"MMCCheckbox", u"MMCCheckbox", DataFileEntryKind::Flag, 1, false},
}};

// The main window's inputs as a data file holds them: the ten box texts and the two check-box
// states, each at its entry's slot. Default-constructed it is what a file without a "Holvane"
// section gives: empty texts, DiaCheckbox checked, MMCCheckbox unchecked.
struct DataFileValues
{
    std::array<QString, dataFileTextCount> texts;
    std::array<bool, dataFileFlagCount> flags{dataFileEntries[10].flagDefault,
                                              dataFileEntries[11].flagDefault};

    friend bool operator==(const DataFileValues &, const DataFileValues &) = default;
};

// A whole number as flags are read: a 32-bit integer, decimal with an optional "+" or "-", or
// hexadecimal after "$", "0x" or "0X" (up to eight significant digits, taken as the 32-bit
// pattern). Anything else, a value too large included, gives no number.
std::optional<std::int32_t> parseWholeNumber(QStringView text);

// Open: the twelve values of a data file's bytes. A file that does not exist is read as empty
// bytes and gives the defaults, as any file without a "Holvane" section does.
DataFileValues readDataFile(QByteArrayView bytes);
DataFileValues valuesOf(const IniDocument &document);

// Save: the bytes to write over a file that held `existing` (empty bytes for a new file). Its
// other sections and entries survive in their places; the twelve entries are set in table order.
QByteArray updateDataFile(QByteArrayView existing, const DataFileValues &values);
void storeValues(IniDocument &document, const DataFileValues &values);

// What Open or Save of the data file at a path did: an empty error when it worked, else the
// message for the user, which names the file.
struct DataFileResult
{
    QString error;
    DataFileValues values; // Open: what the file holds

    bool ok() const { return error.isEmpty(); }
};

// Open: the twelve values of the file at path (see SafeFile.h for what is read). A path that
// names nothing gives the defaults. The file is never written.
DataFileResult openDataFile(const QString &path);

// Save: the values into the file at path, keeping its other sections; the existing file is
// read first, and if that fails or is refused, nothing is written. The file is replaced whole
// or not at all (see writeFileSafely()).
DataFileResult saveDataFile(const QString &path, const DataFileValues &values);

} // namespace holvane
