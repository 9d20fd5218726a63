// SPDX-License-Identifier: MIT
// A position feature control frame read from a report field's text, as inspectors write it.
#include "traceability/ControlFrame.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace holvane;

// Checks parse_control_frame against a table of report texts: a row pairs an input with the frame
// expected from it, or with an empty optional where the text must be rejected as a whole.
// parse_data() fills the table, building its expected frames through the frame() helper, and
// parse() then runs once per row, comparing presence first and the members afterwards. The
// metatype declaration lets the optional travel through a QTest column.
Q_DECLARE_METATYPE(std::optional<holvane::ControlFrame>)

class tst_ControlFrame : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

namespace {

using enum FrameModifier;

ControlFrame frame(bool diameter, const QString &tolerance, FrameModifier modifier,
                   QList<FrameDatum> datums)
{
    return {diameter, tolerance, modifier, std::move(datums)};
}

} // namespace

void tst_ControlFrame::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<ControlFrame>>("expected");

    // Shared by the first three rows, so three spellings of one frame must give exactly the same
    // result.
    const std::optional<ControlFrame> abcAtMmc =
        frame(true, u"0.014"_s, Mmc, {{u"A"_s}, {u"B"_s}, {u"C"_s}});
    QTest::newRow("symbols with blanks") << u"\u2316 \u00d80.014 \u24c2 A B C"_s << abcAtMmc;
    QTest::newRow("symbols run together, bars between boxes")
        << u"|\u2316|\u00d80.014\u24c2|A|B|C|"_s << abcAtMmc;
    QTest::newRow("bare M after the tolerance") << u"\u2316 \u00d80.014 M A B C"_s << abcAtMmc;
    QTest::newRow("words, a datum at MMB")
        << u"POS DIA 0.1 (M) A B(M) C"_s
        << std::optional(frame(true, u"0.1"_s, Mmc, {{u"A"_s}, {u"B"_s, Mmc}, {u"C"_s}}));
    QTest::newRow("lower case, LMC, no diameter")
        << u"position 0.2 lmc a b"_s
        << std::optional(frame(false, u"0.2"_s, Lmc, {{u"A"_s}, {u"B"_s}}));
    // The tolerance stays text: "0,05" keeps its comma. "A-B" stays one datum whose letter is the
    // whole compound.
    QTest::newRow("symbol left out, RFS, decimal comma, compound datum")
        << u"\u2300 0,05 (S) A-B"_s << std::optional(frame(true, u"0,05"_s, Rfs, {{u"A-B"_s}}));
    QTest::newRow("no datums") << u"\u2316 \u00d8.005"_s
                               << std::optional(frame(true, u".005"_s, None, {}));
    // A bare M after a datum is a datum of its own, only a circled or bracketed one modifies.
    QTest::newRow("bare M after a datum is a datum")
        << u"TP 0.1 A M"_s << std::optional(frame(false, u"0.1"_s, None, {{u"A"_s}, {u"M"_s}}));
    // After the diameter sign comes a letter and no number, and the whole frame is refused; no
    // partial frame with three datums comes back.
    QTest::newRow("no tolerance") << u"\u2316 \u00d8 A B C"_s << std::optional<ControlFrame>();
    QTest::newRow("empty") << QString() << std::optional<ControlFrame>();
    QTest::newRow("prose") << u"see drawing note 4"_s << std::optional<ControlFrame>();
    QTest::newRow("a word among the datums")
        << u"\u2316 \u00d80.1 A BORE"_s << std::optional<ControlFrame>();
}

void tst_ControlFrame::parse()
{
    QFETCH(QString, text);
    QFETCH(std::optional<ControlFrame>, expected);
    const std::optional<ControlFrame> got = parse_control_frame(text);
    // QCOMPARE leaves the function when it fails, so past this line a value in got means that
    // expected holds one too.
    QCOMPARE(got.has_value(), expected.has_value());
    if (got) {
        QCOMPARE(got->diameter, expected->diameter);
        QCOMPARE(got->tolerance, expected->tolerance);
        QCOMPARE(got->modifier, expected->modifier);
        // Equal sizes are settled first, which keeps the loop's index within both lists.
        QCOMPARE(got->datums.size(), expected->datums.size());
        for (qsizetype i = 0; i < got->datums.size(); ++i) {
            QCOMPARE(got->datums[i].letter, expected->datums[i].letter);
            QCOMPARE(got->datums[i].modifier, expected->datums[i].modifier);
        }
    }
}

QTEST_GUILESS_MAIN(tst_ControlFrame)
#include "tst_control_frame.moc"
