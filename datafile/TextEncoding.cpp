// SPDX-License-Identifier: MIT
#include "datafile/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace holvane {

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

// Qt's converters, told not to treat a byte-order mark at the start of their input as a mark:
// the mark is taken off before, so what looks like one at the start is text.
constexpr auto converterFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QString fromUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, converterFlags);
    return decoder.decode(bytes);
}

// The lone-surrogate rule, by hand: Qt's UTF-16 converters pass a surrogate that is not part
// of a high-low pair through unchanged, which would write (and read) text that is not
// well-formed. Each lone surrogate becomes U+FFFD, in place.
QString withoutLoneSurrogates(QString text)
{
    if (QStringView(text).isValidUtf16())
        return text;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            text[i] = QChar(replacementCharacter);
    }
    return text;
}

// How many bytes at p form one valid UTF-8 sequence (no overlong forms, no encoded surrogates,
// nothing above U+10FFFF), or, as a negative number, how many form its malformed start: the
// bytes that could still have begun a valid sequence (the "maximal subpart" practice), so
// that a following ASCII byte such as a line end is never swallowed. Qt's decoder tells
// neither where a malformed part is nor how long: it replaces each of its bytes.
qsizetype utf8Step(const unsigned char *p, qsizetype size)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    int continuationCount = 0;
    unsigned char low = 0x80; // allowed range of the first continuation byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuationCount = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuationCount = 2;
        if (lead == 0xE0)
            low = 0xA0; // below would be overlong
        else if (lead == 0xED)
            high = 0x9F; // above would be a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuationCount = 3;
        if (lead == 0xF0)
            low = 0x90; // below would be overlong
        else if (lead == 0xF4)
            high = 0x8F; // above would exceed U+10FFFF
    } else {
        return -1; // a stray continuation byte, C0, C1 or F5..FF
    }
    for (qsizetype i = 1; i <= continuationCount; ++i) {
        if (i >= size || p[i] < low || p[i] > high)
            return -i;
        low = 0x80;
        high = 0xBF;
    }
    return continuationCount + 1;
}

enum class Malformed { Replaced, ReadAsLatin1 };

// UTF-8 without NUL bytes. Valid runs are decoded by Qt; each malformed part between them
// becomes one U+FFFD, or each of its bytes its Latin-1 character.
QString decodeUtf8(QByteArrayView bytes, Malformed malformed, bool *hadMalformed = nullptr)
{
    if (bytes.isValidUtf8())
        return fromUtf8(bytes);
    if (hadMalformed)
        *hadMalformed = true;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    QString text;
    text.reserve(size);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size;) {
        const qsizetype step = utf8Step(p + i, size - i);
        if (step > 0) {
            i += step;
            continue;
        }
        text.append(fromUtf8(bytes.sliced(runStart, i - runStart)));
        if (malformed == Malformed::Replaced)
            text.append(QChar(replacementCharacter));
        else
            text.append(QString::fromLatin1(bytes.sliced(i, -step)));
        i += -step;
        runStart = i;
    }
    text.append(fromUtf8(bytes.sliced(runStart)));
    return text;
}

// In UTF-8 and in Latin-1 a NUL byte is the NUL character, which ends the text.
QByteArrayView upToNul(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.first(nul);
}

QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // Decoded whole (less an odd last byte, which Qt would make U+FFFD), then cut at the
    // first NUL character.
    QStringDecoder decoder(encoding, converterFlags);
    QString text = decoder.decode(bytes.first(bytes.size() & ~1));
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    return withoutLoneSurrogates(std::move(text));
}

} // namespace

DecodedText decodeText(QByteArrayView bytes)
{
    DecodedText result;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        result.encoding = TextEncoding::Utf8;
        result.hadByteOrderMark = true;
        result.text = decodeUtf8(upToNul(bytes.sliced(3)), Malformed::Replaced);
    } else if (bytes.startsWith("\xFF\xFE")) {
        result.encoding = TextEncoding::Utf16LE;
        result.hadByteOrderMark = true;
        result.text = decodeUtf16(bytes.sliced(2), QStringConverter::Utf16LE);
    } else if (bytes.startsWith("\xFE\xFF")) {
        result.encoding = TextEncoding::Utf16BE;
        result.hadByteOrderMark = true;
        result.text = decodeUtf16(bytes.sliced(2), QStringConverter::Utf16BE);
    } else {
        result.encoding = TextEncoding::Utf8;
        result.text = decodeUtf8(upToNul(bytes), Malformed::ReadAsLatin1, &result.readAsLatin1);
    }
    return result;
}

QString decodeUtf8OrLatin1(QByteArrayView bytes, bool *readAsLatin1)
{
    return decodeUtf8(bytes, Malformed::ReadAsLatin1, readAsLatin1);
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    // The mark is written here rather than through Qt's WriteBom flag, which writes none for
    // UTF-8 nor for empty text.
    QByteArray out;
    switch (encoding) {
    case TextEncoding::Utf8:
        // Qt's UTF-8 encoder already writes a lone surrogate as U+FFFD.
        out = "\xEF\xBB\xBF";
        out += QByteArray(QStringEncoder(QStringConverter::Utf8, converterFlags).encode(text));
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool bigEndian = encoding == TextEncoding::Utf16BE;
        out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                               converterFlags);
        out += QByteArray(encoder.encode(withoutLoneSurrogates(text)));
        break;
    }
    }
    return out;
}

} // namespace holvane
