// SPDX-License-Identifier: MIT
// Arbitrary bytes through the data-file reader and the update-and-write path. Besides running
// clean under the sanitizers, what is written must read back as exactly what was written:
// the same encoding, sections, lines, keys and values.
#include "datafile/DataFile.h"
#include "datafile/IniDocument.h"
#include "datafile/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace holvane;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_datafile: %s\n", what);
        std::abort();
    }
}

// The first line of text (up to CR or LF) without the characters up to code 32 at its ends:
// what a value written from this text reads back as.
QString firstLineTrimmed(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    qsizetype begin = 0;
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));

    // Written unchanged, a file reads back as it was read.
    const IniDocument document = IniDocument::read(bytes);
    require(IniDocument::read(document.write()) == document, "unchanged rewrite differs");

    // Open, then Save the same values: the file reads back as the updated document, Open gives
    // the same values again, and saving them once more changes no byte.
    const DataFileValues values = valuesOf(document);
    IniDocument updated = document;
    storeValues(updated, values);
    const QByteArray saved = updated.write();
    require(updateDataFile(bytes, values) == saved, "update path differs from the document");
    require(IniDocument::read(saved) == updated, "saved file reads back differently");
    require(readDataFile(saved) == values, "Open after Save gives other values");
    require(updateDataFile(saved, values) == saved, "second Save changes the file");

    // A box text is written up to its first line end, so whatever it holds reads back as its
    // first line, trimmed, and adds no section or line of its own.
    DataFileValues typed = values;
    typed.texts[0] = decodeText(bytes).text;
    const QByteArray typedFile = updateDataFile(bytes, typed);
    const DataFileValues back = readDataFile(typedFile);
    require(back.texts[0] == firstLineTrimmed(typed.texts[0]), "typed text reads back wrong");
    const IniDocument typedDocument = IniDocument::read(typedFile);
    require(typedDocument.sections.size() == updated.sections.size(), "a text added a section");
    for (qsizetype i = 0; i < updated.sections.size(); ++i)
        require(typedDocument.sections[i].lines.size() == updated.sections[i].lines.size(),
                "a text added a line");
    return 0;
}
