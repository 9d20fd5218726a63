// SPDX-License-Identifier: MIT
#include "traceability/ControlFrame.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace holvane {
namespace {

// Reads the free text of a position control frame into a ControlFrame, and gives back the circled
// letter that stands for a modifier. The text is first cut into tokens, then a single cursor walks
// them from left to right: position symbol, diameter, tolerance and its modifier, then datums with
// theirs. Only the tolerance is required. The cursor never moves back, and a token that does not
// fit its place makes the whole answer empty, so a half-read frame is not handed out.
constexpr char16_t PositionSymbol = u'\u2316';
constexpr char16_t CircledL = u'\u24c1', CircledM = u'\u24c2', CircledS = u'\u24c8';

bool isDiameterSign(QChar c)
{
    return c == u'\u00d8' || c == u'\u00f8' || c == u'\u2300';
}

// The text cut into symbols, numbers and words; blanks, bars, brackets and other marks
// between them only separate. "(M)" becomes the circled M.
QStringList tokens(QStringView text)
{
    // Upper case comes first, so that "dia", "mmc" and "(m)" meet the same comparisons as their
    // capital forms.
    QString t = text.toString().toUpper();
    t.replace(u"(M)"_s, QString(QChar(CircledM)));
    t.replace(u"(L)"_s, QString(QChar(CircledL)));
    t.replace(u"(S)"_s, QString(QChar(CircledS)));
    QStringList out;
    for (qsizetype i = 0; i < t.size();) {
        const QChar c = t.at(i);
        if (c == PositionSymbol || isDiameterSign(c) || c == CircledL || c == CircledM ||
            c == CircledS) {
            out << QString(c);
            ++i;
        } else if (c.isDigit() ||
                   ((c == u'.' || c == u',') && i + 1 < t.size() && t.at(i + 1).isDigit())) {
            // The run is not checked as a number: "0,1" stays one token as written, and so does
            // "1.2.3". A point or comma opens a run only before a digit, so ".5" is a number and a
            // lone "." is skipped.
            const qsizetype start = i;
            while (i < t.size() && (t.at(i).isDigit() || t.at(i) == u'.' || t.at(i) == u','))
                ++i;
            out << t.mid(start, i - start);
        } else if (c.isLetter()) {
            // "0.1M" needs no blank, as the number stops at M and a word starts here. "A-B" is one
            // token, but "A - B" gives A and B.
            const qsizetype start = i;
            // Letters, and a compound datum's hyphens between them ("A-B").
            while (i < t.size() &&
                   ((t.at(i).isLetter() && t.at(i) != CircledM && t.at(i) != CircledL &&
                     t.at(i) != CircledS) ||
                    (t.at(i) == u'-' && i + 1 < t.size() && t.at(i + 1).isLetter())))
                ++i;
            out << t.mid(start, i - start);
        } else {
            ++i;
        }
    }
    return out;
}

// A modifier token: a circled letter or a word; bare letters only where allowed.
std::optional<FrameModifier> modifierOf(const QString &token, bool bareLetters)
{
    if (token == QChar(CircledM) || token == u"MMC"_s || token == u"MMB"_s ||
        (bareLetters && token == u"M"_s))
        return FrameModifier::Mmc;
    if (token == QChar(CircledL) || token == u"LMC"_s || token == u"LMB"_s ||
        (bareLetters && token == u"L"_s))
        return FrameModifier::Lmc;
    if (token == QChar(CircledS) || token == u"RFS"_s || token == u"RMB"_s ||
        (bareLetters && token == u"S"_s))
        return FrameModifier::Rfs;
    return std::nullopt;
}

} // namespace

std::optional<ControlFrame> parse_control_frame(QStringView text)
{
    // "POS DIA 0.1 (M) A B(M)" arrives as POS, DIA, 0.1, the circled M, A, B and the circled M.
    const QStringList t = tokens(text);
    qsizetype i = 0;
    // Past the last token this answers an empty string, which no test below accepts, so the steps
    // need no bounds check of their own.
    const auto at = [&t, &i](qsizetype k = 0) {
        return i + k < t.size() ? t[i + k] : QString();
    };
    ControlFrame frame;
    if (at() == QChar(PositionSymbol) || at() == u"POS"_s || at() == u"POSITION"_s ||
        at() == u"TP"_s)
        ++i;
    if ((at().size() == 1 && isDiameterSign(at().at(0))) || at() == u"DIA"_s || at() == u"DIAM"_s) {
        frame.diameter = true;
        ++i;
    }
    if (at().isEmpty() || !(at().at(0).isDigit() || at().at(0) == u'.' || at().at(0) == u','))
        return std::nullopt;
    frame.tolerance = at();
    ++i;
    // A bare letter counts here, so "0.1 M A" has the modifier M and one datum A.
    if (const auto m = modifierOf(at(), true)) {
        frame.modifier = *m;
        ++i;
    }
    while (i < t.size()) {
        const QString word = at();
        // A datum is a letter or two (AA after Z), or a compound datum (A-B); MMB and its kind
        // are modifiers, not datums.
        static const QRegularExpression datumLetters(u"^[A-Z]{1,2}(-[A-Z]{1,2})*$"_s);
        if (!datumLetters.match(word).hasMatch() || modifierOf(word, false))
            return std::nullopt;
        FrameDatum datum{word};
        ++i;
        // After a datum a bare letter is another datum: "A M" gives two datums, "A(M)" gives A
        // with Mmc.
        if (const auto m = modifierOf(at(), false)) {
            datum.modifier = *m;
            ++i;
        }
        frame.datums.append(datum);
    }
    return frame;
}

QString modifier_symbol(FrameModifier modifier)
{
    switch (modifier) {
    case FrameModifier::None:
        break;
    case FrameModifier::Mmc:
        return QString(QChar(CircledM));
    case FrameModifier::Lmc:
        return QString(QChar(CircledL));
    case FrameModifier::Rfs:
        return QString(QChar(CircledS));
    }
    return {};
}

} // namespace holvane
