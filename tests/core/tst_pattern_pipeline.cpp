// SPDX-License-Identifier: MIT
// The rules of a sheet's evaluation written once for both front ends (pattern/PatternTable.h,
// pattern/Pipeline.h): a header read into roles, a reader's error over a row's own result, the
// id of a row, and the check for an id found twice in one part, against a model of its own over
// random sheets.
#include "pattern/PatternTable.h"
#include "pattern/Pipeline.h"
#include "pattern/RepeatedIds.h"

#include <QtTest>

#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace holvane::pattern;
namespace capability = holvane::capability;

class TestPatternPipeline : public QObject
{
    Q_OBJECT

private slots:
    void headerRoles_data();
    void headerRoles();
    void readerError();
    void rowId();
    void repeatedIdsExact();
};

void TestPatternPipeline::headerRoles_data()
{
    QTest::addColumn<QString>("header");
    // Per column: R<column number> rule, S serial, P/T the CMM's position/status, E the reader's
    // error, D a result to drop, A cmm_agree, O other.
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QString>("repeated"); // the repeated names, in order
    QTest::addColumn<QString>("missing");

    QTest::newRow("plain") << u"pattern,id,tolerance,x,y,mx,my"_qs << u"R0 R1 R4 R8 R9 R10 R11"_qs
                           << QString() << QString();
    QTest::newRow("case and blanks") << u" Tolerance ,X,\tY,MX,my , Serial "_qs
                                     << u"R4 R8 R9 R10 R11 S"_qs << QString() << QString();
    QTest::newRow("qif columns")
        << u"tolerance,x,y,mx,my,cmm_position,CMM_STATUS,qif_error,qif_id"_qs
        << u"R4 R8 R9 R10 R11 P T E O"_qs << QString() << QString();
    QTest::newRow("results and agreement")
        << u"tolerance,x,y,mx,my,dx,verdict,fit_verdict,cmm_agree"_qs
        << u"R4 R8 R9 R10 R11 D D D A"_qs << QString() << QString();
    QTest::newRow("repeated") << u"tolerance,x,serial,y,mx,X,my,serial,datum,Datum "_qs
                              << u"R4 R8 S R9 R10 O R11 O R14 O"_qs << u"x serial datum"_qs
                              << QString();
    QTest::newRow("second reader error kept as it is")
        << u"tolerance,x,y,mx,my,qif_error,qif_error"_qs << u"R4 R8 R9 R10 R11 E O"_qs << QString()
        << QString();
    QTest::newRow("missing") << u"pattern,x,my,notes"_qs << u"R0 R8 R11 O"_qs << QString()
                             << u"tolerance y mx"_qs;
    QTest::newRow("empty") << QString() << u"O"_qs << QString() << u"tolerance x y mx my"_qs;
}

void TestPatternPipeline::headerRoles()
{
    QFETCH(QString, header);
    QFETCH(QString, roles);
    QFETCH(QString, repeated);
    QFETCH(QString, missing);
    std::vector<std::string> names;
    for (const QString &name : header.split(u','))
        names.push_back(name.toStdString());
    const HeaderRoles read = read_header_roles(names);
    QStringList got;
    for (std::size_t i = 0; i < read.columns.size(); ++i) {
        const HeaderColumn &c = read.columns[i];
        switch (c.role) {
        case ColumnRole::Rule:
            got << u"R"_qs + QString::number(int(*c.column));
            QCOMPARE(read.of(*c.column), int(i));
            break;
        case ColumnRole::Serial:
            got << u"S"_qs;
            QCOMPARE(read.serial, int(i));
            break;
        case ColumnRole::CmmPosition:
            got << u"P"_qs;
            QCOMPARE(read.cmmPosition, int(i));
            break;
        case ColumnRole::CmmStatus:
            got << u"T"_qs;
            QCOMPARE(read.cmmStatus, int(i));
            break;
        case ColumnRole::ReaderError:
            got << u"E"_qs;
            QCOMPARE(read.readerError, int(i));
            break;
        case ColumnRole::Result:
            got << u"D"_qs;
            break;
        case ColumnRole::CmmAgree:
            got << u"A"_qs;
            break;
        case ColumnRole::Other:
            got << u"O"_qs;
            break;
        }
    }
    QCOMPARE(got.join(u' '), roles);
    QStringList twice;
    for (const RepeatedName &r : read.repeated)
        twice << QString::fromLatin1(r.name().data(), qsizetype(r.name().size()));
    QCOMPARE(twice.join(u' '), repeated);
    QStringList lacking;
    for (const Column column : read.missing())
        lacking << QString::fromLatin1(column_name(column).data(),
                                       qsizetype(column_name(column).size()));
    QCOMPARE(lacking.join(u' '), missing);
}

// The reader's error replaces the row's own result, whatever that was; blanks around it are no
// part of it, and a blank cell is no error.
void TestPatternPipeline::readerError()
{
    std::vector<std::string> header = {"pattern", "id", "tolerance", "x",
                                       "y",       "mx", "my",        "qif_error"};
    const HeaderRoles roles = read_header_roles(header);
    const auto rowOf = [&](std::vector<std::string_view> cells) {
        return evaluate_record(rule_cells(roles, cells), {}, reader_error_cell(roles, cells));
    };
    const RowResult passes = rowOf({"P", "H1", "0.1", "1", "2", "1.01", "2", ""});
    QCOMPARE(passes.verdict, Verdict::Pass);
    QCOMPARE(rowOf({"P", "H1", "0.1", "1", "2", "1.01", "2", " \t "}).verdict, Verdict::Pass);
    const RowResult failed = rowOf({"P", "H1", "0.1", "1", "2", "1.01", "2", " no nominal "});
    QCOMPARE(failed.verdict, Verdict::Error);
    QCOMPARE(failed.message, std::string("no nominal"));
    // Also over a row in error of its own, and with the cell missing from a short record.
    QCOMPARE(rowOf({"P", "H1", "x", "1", "2", "1.01", "2", "why"}).message, std::string("why"));
    QCOMPARE(rowOf({"P", "H1", "0.1", "1", "2", "1.01", "2"}).verdict, Verdict::Pass);
}

void TestPatternPipeline::rowId()
{
    std::string scratch;
    QCOMPARE(row_id(" H1\t", 7, scratch), std::string_view("H1"));
    QCOMPARE(row_id("", 7, scratch), std::string_view("7"));
    QCOMPARE(row_id("  ", 12, scratch), std::string_view("12"));
}

// Random sheets of parts (pattern, serial) with ids, rows in any order and parts interleaved:
// a characteristic (pattern, id) says its id appears twice in one part exactly when some part
// gives it two samples; datum rows are no samples.
void TestPatternPipeline::repeatedIdsExact()
{
    std::mt19937 random(2612);
    for (int round = 0; round < 400; ++round) {
        const int patterns = 1 + int(random() % 3), serials = 1 + int(random() % 5),
                  ids = 1 + int(random() % 6), rows = 1 + int(random() % 40);
        const bool contiguous = random() % 3 == 0;
        struct Sheet
        {
            std::string pattern, serial, id;
        };
        std::vector<Sheet> sheet;
        for (int r = 0; r < rows; ++r)
            sheet.push_back(
                {"P" + std::to_string(random() % unsigned(patterns)),
                 random() % 4 == 0 ? std::string()
                                   : "S" + std::to_string(random() % unsigned(serials)),
                 // blanks around an id are no part of it
                 (random() % 5 == 0 ? " H" : "H") + std::to_string(random() % unsigned(ids))});
        if (contiguous)
            std::stable_sort(sheet.begin(), sheet.end(), [](const Sheet &a, const Sheet &b) {
                return std::tie(a.pattern, a.serial) < std::tie(b.pattern, b.serial);
            });

        // The model: every (pattern, id, serial) seen, and the characteristics in order.
        std::map<std::pair<std::string, std::string>, bool> repeated;
        std::set<std::tuple<std::string, std::string, std::string>> seen;
        std::vector<std::pair<std::string, std::string>> order;
        SheetEvaluation parts(FitMode::None, std::nullopt, false);
        CapabilitySamples samples;
        capability::CapabilitySample sample;
        sample.dx = 0.01;
        sample.zone_radius = 0.05;
        for (const Sheet &row : sheet) {
            const std::string id = std::string(capability::key_text(row.id));
            const auto characteristic = std::make_pair(row.pattern, id);
            if (!repeated.contains(characteristic))
                order.push_back(characteristic);
            bool &twice = repeated[characteristic];
            twice = !seen.insert({row.pattern, id, row.serial}).second || twice;
            samples.add(parts.pattern_of(row.pattern, row.serial), row.pattern, row.serial, row.id,
                        sample);
        }
        // The check before rows are added (Import's) finds the same (pattern, id) pairs.
        std::vector<RowKeyCells> keys;
        for (const Sheet &row : sheet)
            keys.push_back({row.pattern, row.serial, row.id});
        std::set<std::pair<std::string, std::string>> flagged;
        for (const RepeatedId &r : repeated_ids(keys)) {
            QVERIFY(r.rows >= 2);
            QVERIFY(seen.contains({r.pattern, r.id, r.serial}));
            flagged.insert({r.pattern, r.id});
        }
        for (const auto &[characteristic, twice] : repeated)
            QCOMPARE(flagged.contains(characteristic), twice);
        const auto &got = samples.set().characteristics();
        QCOMPARE(got.size(), order.size());
        for (std::size_t c = 0; c < got.size(); ++c) {
            QCOMPARE(std::make_pair(got[c].pattern, got[c].id), order[c]);
            const bool marked = got[c].samples.result().message().find(
                                    "the id appears twice in one part") != std::string::npos;
            QVERIFY2(marked == repeated[order[c]], qPrintable(u"round %1, %2 %3"_qs.arg(round).arg(
                                                       QString::fromStdString(order[c].first),
                                                       QString::fromStdString(order[c].second))));
        }
    }
}

QTEST_GUILESS_MAIN(TestPatternPipeline)
#include "tst_pattern_pipeline.moc"
