// SPDX-License-Identifier: MIT
#include "datafile/TextEncoding.h"

namespace holvane {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

void appendCodePoint(QString &text, char32_t codePoint)
{
    if (QChar::requiresSurrogates(codePoint)) {
        text.append(QChar(QChar::highSurrogate(codePoint)));
        text.append(QChar(QChar::lowSurrogate(codePoint)));
    } else {
        text.append(QChar(char16_t(codePoint)));
    }
}

struct Utf8Step
{
    char32_t codePoint = 0;
    qsizetype length = 1; // bytes taken; for a malformed sequence its maximal valid prefix
    bool valid = false;
};

// One step of strict UTF-8 decoding: no overlong forms, no encoded surrogates, nothing above
// U+10FFFF. A malformed sequence takes only the bytes that could still have begun a valid one
// (the "maximal subpart" practice), so a following ASCII byte such as NUL or a line end is
// never swallowed into a replacement character.
Utf8Step nextUtf8(const unsigned char *p, qsizetype size)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return {lead, 1, true};

    int continuationCount = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80; // allowed range of the first continuation byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuationCount = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuationCount = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // below would be overlong
        else if (lead == 0xED)
            high = 0x9F; // above would be a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuationCount = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // below would be overlong
        else if (lead == 0xF4)
            high = 0x8F; // above would exceed U+10FFFF
    } else {
        return {0, 1, false}; // a stray continuation byte, C0, C1 or F5..FF
    }

    for (qsizetype i = 1; i <= continuationCount; ++i) {
        if (i >= size || p[i] < low || p[i] > high)
            return {0, i, false};
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, continuationCount + 1, true};
}

// Decodes UTF-8 up to the first NUL; malformed sequences become U+FFFD.
QString decodeUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size;) {
        const Utf8Step step = nextUtf8(p + i, size - i);
        if (step.valid && step.codePoint == 0)
            break;
        appendCodePoint(text, step.valid ? step.codePoint : replacementCharacter);
        i += step.length;
    }
    return text;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const Utf8Step step = nextUtf8(p + i, size - i);
        if (!step.valid)
            return false;
        i += step.length;
    }
    return true;
}

// Decodes UTF-16 up to the first NUL; an odd last byte is ignored and a surrogate that is not
// part of a high-low pair becomes U+FFFD.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype unitCount = bytes.size() / 2;
    const auto unitAt = [&](qsizetype i) -> char16_t {
        const unsigned char first = p[2 * i];
        const unsigned char second = p[2 * i + 1];
        return bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    };
    QString text;
    text.reserve(unitCount);
    for (qsizetype i = 0; i < unitCount; ++i) {
        const char16_t unit = unitAt(i);
        if (unit == 0)
            break;
        if (QChar::isHighSurrogate(unit) && i + 1 < unitCount &&
            QChar::isLowSurrogate(unitAt(i + 1))) {
            text.append(QChar(unit));
            text.append(QChar(unitAt(i + 1)));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            text.append(QChar(char16_t(replacementCharacter)));
        } else {
            text.append(QChar(unit));
        }
    }
    return text;
}

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char b : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

// Calls visit(codePoint) for each character of text, lone surrogates as U+FFFD.
template <typename Visit> void forEachCodePoint(const QString &text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            visit(replacementCharacter);
        } else {
            visit(char32_t(unit));
        }
    }
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

void appendUtf16Unit(QByteArray &out, char16_t unit, bool bigEndian)
{
    const char high = char(unit >> 8);
    const char low = char(unit & 0xFF);
    out.append(bigEndian ? high : low);
    out.append(bigEndian ? low : high);
}

} // namespace

DecodedText decodeText(QByteArrayView bytes)
{
    DecodedText result;
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        result.encoding = TextEncoding::Utf8;
        result.hadByteOrderMark = true;
        result.text = decodeUtf8(bytes.sliced(3));
    } else if (startsWith(bytes, {0xFF, 0xFE})) {
        result.encoding = TextEncoding::Utf16LE;
        result.hadByteOrderMark = true;
        result.text = decodeUtf16(bytes.sliced(2), false);
    } else if (startsWith(bytes, {0xFE, 0xFF})) {
        result.encoding = TextEncoding::Utf16BE;
        result.hadByteOrderMark = true;
        result.text = decodeUtf16(bytes.sliced(2), true);
    } else {
        // Without a mark only the bytes before the first NUL are text, so only they decide
        // between UTF-8 and Latin-1. In both a NUL byte is the NUL character.
        const qsizetype nul = bytes.indexOf('\0');
        const QByteArrayView text = nul < 0 ? bytes : bytes.first(nul);
        result.encoding = TextEncoding::Utf8;
        if (isValidUtf8(text)) {
            result.text = decodeUtf8(text);
        } else {
            result.readAsLatin1 = true;
            result.text = QString::fromLatin1(text);
        }
    }
    return result;
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    QByteArray out;
    switch (encoding) {
    case TextEncoding::Utf8:
        out.reserve(3 + text.size() * 3);
        out.append("\xEF\xBB\xBF");
        forEachCodePoint(text, [&](char32_t c) { appendUtf8(out, c); });
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool bigEndian = encoding == TextEncoding::Utf16BE;
        out.reserve(2 + text.size() * 2);
        appendUtf16Unit(out, 0xFEFF, bigEndian);
        forEachCodePoint(text, [&](char32_t c) {
            if (QChar::requiresSurrogates(c)) {
                appendUtf16Unit(out, QChar::highSurrogate(c), bigEndian);
                appendUtf16Unit(out, QChar::lowSurrogate(c), bigEndian);
            } else {
                appendUtf16Unit(out, char16_t(c), bigEndian);
            }
        });
        break;
    }
    }
    return out;
}

} // namespace holvane
