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
    // Set when a file without byte-order mark held bytes that are not part of valid UTF-8 and
    // were therefore read as Latin-1, one character per such byte.
    bool readAsLatin1 = false;
};

// Turns a data file's bytes into text. The byte-order mark chooses the encoding (EF BB BF UTF-8,
// FF FE UTF-16 little-endian, FE FF UTF-16 big-endian, tested in that order) and is skipped.
// Without one the bytes are UTF-8, except that each byte which is not part of a valid UTF-8
// sequence is read as its Latin-1 character: a Latin-1 file reads as Latin-1, and one stray
// byte in a UTF-8 file spoils nothing but itself. The text ends at the first NUL character.
// Malformed UTF-8 after a UTF-8 mark becomes U+FFFD (one for each maximal malformed part), a
// lone UTF-16 surrogate becomes U+FFFD, and the odd last byte of a UTF-16 file is dropped.
DecodedText decodeText(QByteArrayView bytes);

// UTF-8 as a file without byte-order mark is read by decodeText: each byte that is not part of
// a valid UTF-8 sequence is its Latin-1 character (readAsLatin1, when given, is set then). NUL
// bytes are NUL characters here: what they mean is the caller's to say.
QString decodeUtf8OrLatin1(QByteArrayView bytes, bool *readAsLatin1 = nullptr);

// The byte-order mark followed by the text in that encoding. A lone surrogate in the text is
// written as U+FFFD, so whatever is written decodes to well-formed text.
QByteArray encodeText(const QString &text, TextEncoding encoding);

} // namespace holvane
