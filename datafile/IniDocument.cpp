// SPDX-License-Identifier: MIT
#include "datafile/IniDocument.h"

namespace holvane {

namespace {

// Blanks and every control character count as white space here, not Unicode's white space.
QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

// What a line of the file may hold of a name or value: the text up to its first CR, LF or NUL,
// the characters that end a line (or the whole text) when the file is read again. Reading never
// gives a text with one of them; only Save can bring one in (a value pasted into a box), and it
// must not add lines, keys or sections of its own. The text is cut there rather than the
// characters dropped, so that two lines never run together into another value ("1.5" and "2"
// into "1.52"): what is written is what such a file has always read back, its first line.
QStringView oneLine(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return text.first(i);
    }
    return text;
}

bool sameText(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Adds one trimmed line to the document: section headers open a section, lines before the
// first header are dropped, and the rest is split at its first "=".
void addLine(IniDocument &document, QStringView rawLine)
{
    const QStringView line = trimmed(rawLine);
    if (line.isEmpty() || line.front() == u';')
        return;
    if (line.front() == u'[' && line.back() == u']') {
        document.sections.append(
            IniSection{trimmed(line.sliced(1, line.size() - 2)).toString(), {}});
        return;
    }
    if (document.sections.isEmpty())
        return;
    IniLine entry;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
        entry.value = line.toString();
    } else {
        entry.key = trimmed(line.first(equals)).toString();
        entry.value = trimmed(line.sliced(equals + 1)).toString();
    }
    document.sections.last().lines.append(std::move(entry));
}

} // namespace

IniDocument IniDocument::read(QByteArrayView bytes)
{
    const DecodedText decoded = decodeText(bytes);
    IniDocument document;
    document.encoding = decoded.encoding;

    // Lines end at CR LF, a lone CR or a lone LF. A break at the very end would leave an empty
    // last line, which is skipped like every empty line.
    const QStringView text = decoded.text;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        addLine(document, text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    addLine(document, text.sliced(start));
    return document;
}

QByteArray IniDocument::write() const
{
    QString text;
    for (const IniSection &s : sections) {
        text.append(u'[').append(oneLine(s.name)).append(u"]\n");
        for (const IniLine &line : s.lines) {
            if (line.key)
                text.append(oneLine(*line.key)).append(u'=');
            text.append(oneLine(line.value)).append(u'\n');
        }
        text.append(u'\n');
    }
    return encodeText(text, encoding);
}

const IniSection *IniDocument::section(QStringView name) const
{
    for (const IniSection &s : sections) {
        if (sameText(s.name, name))
            return &s;
    }
    return nullptr;
}

std::optional<QString> IniDocument::value(QStringView sectionName, QStringView key) const
{
    if (const IniSection *s = section(sectionName)) {
        for (const IniLine &line : s->lines) {
            if (line.key && sameText(*line.key, key))
                return line.value;
        }
    }
    return std::nullopt;
}

void IniDocument::setValue(QStringView sectionName, const QString &key, const QString &value)
{
    auto s = std::find_if(sections.begin(), sections.end(), [&](const IniSection &candidate) {
        return sameText(candidate.name, sectionName);
    });
    if (s == sections.end()) {
        sections.append(IniSection{sectionName.toString(), {}});
        s = sections.end() - 1;
    }
    for (IniLine &line : s->lines) {
        if (line.key && sameText(*line.key, key)) {
            line = IniLine{key, value};
            return;
        }
    }
    s->lines.append(IniLine{key, value});
}

} // namespace holvane
