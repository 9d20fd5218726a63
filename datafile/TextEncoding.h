// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace holvane {

// The three encodings a data file can be in. A file without byte-order mark counts as UTF-8.
enum class TextEncoding { Utf8, Utf16LE, Utf16BE };

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    bool hadByteOrderMark = false;
    // Set when a file without byte-order mark held bytes that are not valid UTF-8 and was
    // therefore read as Latin-1, one character per byte.
    bool readAsLatin1 = false;
};

// Turns a data file's bytes into text. The byte-order mark chooses the encoding (EF BB BF UTF-8,
// FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, tested in that order) and is skipped;
// without one the bytes are UTF-8, or Latin-1 when they are not valid UTF-8. The text ends at
// the first NUL character. Malformed UTF-8 after a UTF-8 mark and lone UTF-16 surrogates become
// U+FFFD; the odd last byte of a UTF-16 file is dropped.
DecodedText decodeText(QByteArrayView bytes);

// The byte-order mark followed by the text in that encoding. A lone surrogate in the text is
// written as U+FFFD, so whatever is written decodes to well-formed text.
QByteArray encodeText(const QString &text, TextEncoding encoding);

} // namespace holvane
