// SPDX-License-Identifier: MIT
// The incremental driver of a sheet's evaluation (pattern/SheetPipeline.h) over random edit
// sequences, seeded: after every edit its results equal those of an evaluation of the whole
// sheet from scratch, and it fitted again only the patterns whose rows changed.
#include "pattern/SheetPipeline.h"

#include <QtTest>

#include <random>
#include <set>
#include <string>
#include <vector>

using namespace holvane::pattern;

namespace {

// Runs one long-lived SheetPipeline through random edits of a sheet of text cells. Each step
// changes the Sheet, tells the pipeline which rows changed, came or went, and then calls update,
// which reads the rows through the reader callback. compareWithScratch builds a second pipeline
// from the same sheet and compares rows, patterns, parts and capability samples. The keys
// collected in touched then decide which patterns update was allowed to fit again. The sheet has
// to be edited before update, since the pipeline reads its cells from there.
const std::vector<std::string> Names = {"pattern", "id", "tolerance", "x",        "y",
                                        "mx",      "my", "serial",    "qif_error"};
// The enumerators index both Names and the cells of a row, so their order has to follow Names; a
// column put in the middle of one list shifts the cells of the other.
enum { PatternCell, IdCell, ToleranceCell, XCell, YCell, MxCell, MyCell, SerialCell, ErrorCell };

using Sheet = std::vector<std::vector<std::string>>;

// The callback holds references to the sheet and to one shared buffer of views, so both must
// outlive the update call. Each row read overwrites the buffer, so the cells given for one row
// hold only until the next is read.
SheetPipeline::RowReader reader(const Sheet &sheet, std::vector<std::string_view> &views)
{
    return [&sheet, &views](std::size_t row, SheetRowInput &input) {
        const std::vector<std::string> &cells = sheet[row];
        views.assign(cells.begin(), cells.end());
        input.blank = std::all_of(cells.begin(), cells.end(),
                                  [](const std::string &cell) { return cell.empty(); });
        input.cells = views;
    };
}

std::vector<std::string> randomRow(std::mt19937 &random)
{
    const auto pick = [&](int n) {
        return int(random() % unsigned(n));
    };
    const auto number = [&](double scale) {
        return std::to_string((int(random() % 2001) - 1000) * scale / 1000);
    };
    // A blank row still has one empty string per column, so a later edit can index any of its
    // cells.
    if (pick(12) == 0)
        return std::vector<std::string>(Names.size()); // blank
    const int hole = pick(6);
    const double angle = hole * 1.0471975511965976;
    std::vector<std::string> row(Names.size());
    row[PatternCell] = "P" + std::to_string(pick(3));
    // One row in five has an empty id, so both evaluations must also agree on id(i) for rows that
    // name none.
    row[IdCell] = pick(5) == 0 ? std::string() : "H" + std::to_string(hole);
    row[ToleranceCell] = pick(15) == 0 ? "x" : "0.1";
    row[XCell] = std::to_string(10 * std::cos(angle));
    row[YCell] = std::to_string(10 * std::sin(angle));
    row[MxCell] = std::to_string(10 * std::cos(angle) + 0.03) + number(0.02).substr(0, 0);
    // The offset in y is -0.03, -0.02 or -0.01 beside 0.03 in x, so an unedited row is off by at
    // most 2 * sqrt(0.03^2 + 0.03^2) = 0.085, inside the tolerance of 0.1. Edits that mix the
    // cells of two holes give the large deviations.
    row[MyCell] = std::to_string(10 * std::sin(angle) - 0.02 + (pick(3) - 1) * 0.01);
    row[SerialCell] = pick(3) == 0 ? std::string() : "S" + std::to_string(pick(3));
    row[ErrorCell] = pick(20) == 0 ? "no nominal" : "";
    return row;
}

// The positions and ratios are compared with ==, without a margin, so an incremental update must
// reach the same doubles as a full one. A failed check returns from this function only, and the
// caller has to ask whether the test failed.
void compareWithScratch(const SheetPipeline &got, const Sheet &sheet, FitMode mode,
                        const RowOptions &options, int step)
{
    SheetPipeline scratch;
    scratch.set_columns(Names);
    scratch.set_row_options(options);
    scratch.set_fit(mode, std::nullopt);
    scratch.reset(sheet.size());
    std::vector<std::string_view> views;
    scratch.update(reader(sheet, views));
    const QByteArray where = "step " + QByteArray::number(step);
    QVERIFY2(got.row_count() == scratch.row_count(), where);
    for (std::size_t i = 0; i < got.row_count(); ++i) {
        const SheetRowState &a = got.row(i), &b = scratch.row(i);
        const QByteArray at = where + ", row " + QByteArray::number(qsizetype(i));
        QVERIFY2(a.blank == b.blank, at);
        QVERIFY2(a.pattern == b.pattern, at);
        QVERIFY2(a.number == b.number, at);
        // A blank row is held only to its flag, its pattern and its number; whatever result it
        // carries is not compared.
        if (a.blank)
            continue;
        QVERIFY2(a.result.verdict == b.result.verdict, at);
        QVERIFY2(a.result.message == b.result.message, at);
        QVERIFY2(a.result.position == b.result.position, at);
        QVERIFY2(a.final == b.final, at);
        QVERIFY2(got.id(i) == scratch.id(i), at);
        if (mode != FitMode::None) {
            QVERIFY2(a.fitted.valid == b.fitted.valid, at);
            QVERIFY2(a.fitted.position == b.fitted.position, at);
            QVERIFY2(a.fitted.verdict == b.fitted.verdict, at);
            QVERIFY2(a.fitted.message == b.fitted.message, at);
        }
    }
    QVERIFY2(got.patterns().size() == scratch.patterns().size(), where);
    for (std::size_t p = 0; p < got.patterns().size(); ++p) {
        const SheetPattern &a = got.patterns()[p], &b = scratch.patterns()[p];
        QVERIFY2(a.key == b.key && a.serial == b.serial && a.rows == b.rows, where);
        QVERIFY2(a.fit.result.ok == b.fit.result.ok, where);
        QVERIFY2(a.fit.result.worstRatio == b.fit.result.worstRatio, where);
        QVERIFY2(a.summary.features == b.summary.features && a.summary.pass == b.summary.pass &&
                     a.summary.error == b.summary.error && a.summary.worstId == b.summary.worstId &&
                     a.summary.worstUsed == b.summary.worstUsed &&
                     a.summary.fitVerdict == b.summary.fitVerdict &&
                     a.summary.fitWorstUsed == b.summary.fitWorstUsed,
                 where);
    }
    QVERIFY2(got.parts() == scratch.parts(), where);
    const auto &ca = got.capability(), &cb = scratch.capability();
    QVERIFY2(ca.characteristicOf == cb.characteristicOf, where);
    const auto &sa = ca.samples.set().characteristics(), &sb = cb.samples.set().characteristics();
    QVERIFY2(sa.size() == sb.size(), where);
    // The samples of a characteristic are compared through the message of their result, so a
    // difference that leaves the message unchanged does not show here.
    for (std::size_t c = 0; c < sa.size(); ++c)
        QVERIFY2(sa[c].pattern == sb[c].pattern && sa[c].id == sb[c].id &&
                     sa[c].samples.result().message() == sb[c].samples.result().message(),
                 where);
}

} // namespace

class TestPatternIncremental : public QObject
{
    Q_OBJECT

private slots:
    void randomEdits_data();
    void randomEdits();
};

void TestPatternIncremental::randomEdits_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("no fit") << int(FitMode::None);
    QTest::newRow("translate") << int(FitMode::Translate);
    QTest::newRow("rotate") << int(FitMode::Rotate);
}

void TestPatternIncremental::randomEdits()
{
    QFETCH(int, mode);
    const FitMode fit = FitMode(mode);
    // Each fit mode has a fixed seed of its own, so a failing step comes back on the next run.
    std::mt19937 random(2026 + unsigned(mode));
    for (int round = 0; round < 8; ++round) {
        Sheet sheet;
        const int rows = 1 + int(random() % 30);
        for (int r = 0; r < rows; ++r)
            sheet.push_back(randomRow(random));
        RowOptions options{.decimalComma = true};
        SheetPipeline pipeline;
        pipeline.set_columns(Names);
        pipeline.set_row_options(options);
        pipeline.set_fit(fit, std::nullopt);
        pipeline.reset(sheet.size());
        std::vector<std::string_view> views;
        pipeline.update(reader(sheet, views));
        compareWithScratch(pipeline, sheet, fit, options, 0);
        for (int step = 1; step <= 25; ++step) {
            // The patterns the edit touches, by key and serial, before and after it.
            std::set<std::pair<std::string, std::string>> touched;
            // The keys come from the pipeline's state, not from the sheet: before update they name
            // the pattern a row is leaving, after it the pattern it has joined. Both may be fitted
            // again, so the edit calls this before update and the loop over changes.rows after it.
            const auto touch = [&](std::size_t row) {
                if (row < pipeline.row_count() && !pipeline.row(row).blank)
                    touched.insert({pipeline.row(row).patternKey, pipeline.row(row).serialKey});
            };
            const int kind = int(random() % 10);
            if (kind < 6 || sheet.size() < 2) { // a cell
                const std::size_t row = random() % sheet.size();
                const int cell = int(random() % Names.size());
                touch(row);
                sheet[row][std::size_t(cell)] = randomRow(random)[std::size_t(cell)];
                pipeline.mark_changed(row);
            } else if (kind < 8) { // rows inserted
                const std::size_t at = random() % (sheet.size() + 1);
                const std::size_t count = 1 + random() % 3;
                // Every new row goes in at the same index, so the last one drawn ends up first.
                // The pipeline is told only the place and the count and reads the text later.
                for (std::size_t k = 0; k < count; ++k)
                    sheet.insert(sheet.begin() + std::ptrdiff_t(at), randomRow(random));
                pipeline.insert_rows(at, count);
            } else { // rows removed
                const std::size_t at = random() % sheet.size();
                const std::size_t count =
                    std::min<std::size_t>(1 + random() % 3, sheet.size() - at);
                for (std::size_t k = 0; k < count; ++k)
                    touch(at + k);
                sheet.erase(sheet.begin() + std::ptrdiff_t(at),
                            sheet.begin() + std::ptrdiff_t(at + count));
                pipeline.remove_rows(at, count);
            }
            // This has to be a copy, because update changes the pipeline's own patterns and the
            // check below needs the row lists from before the edit.
            const std::vector<SheetPattern> before = pipeline.patterns();
            const SheetChanges changes = pipeline.update(reader(sheet, views));
            for (const int row : changes.rows)
                touch(std::size_t(row));
            compareWithScratch(pipeline, sheet, fit, options, step);
            if (QTest::currentTestFailed())
                return;
            // Only the patterns the edit touched, or whose rows moved, were fitted again.
            for (const int p : changes.refitted) {
                const SheetPattern &now = pipeline.patterns()[std::size_t(p)];
                // Row lists hold positions in the sheet. If two rows go in above a pattern with
                // rows 4 and 6, it now has 6 and 8, does not count as the same, and may be fitted
                // again without being touched.
                const bool same =
                    std::any_of(before.begin(), before.end(), [&](const SheetPattern &b) {
                        return b.key == now.key && b.serial == now.serial && b.rows == now.rows;
                    });
                QVERIFY2(!same || touched.contains({now.key, now.serial}),
                         qPrintable(u"step %1: pattern %2 fitted again"_qs.arg(step).arg(p)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestPatternIncremental)
#include "tst_pattern_incremental.moc"
