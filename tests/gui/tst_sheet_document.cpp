// SPDX-License-Identifier: MIT
// The Pattern window's document on its own: seeded runs of edits, inserted and removed rows,
// undos and redos against an independent list of rows, with what its observer is told checked
// at every step; and the sheet's result columns taken from the pattern library's one list.
#include "pattern/Columns.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/model/SheetDocument.h"

#include <QAbstractItemModelTester>
#include <QObject>
#include <QRandomGenerator>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using holvane::CellEdit;
using holvane::SheetDocument;
using holvane::SheetRow;

namespace {

// Counts what the document tells, and checks that it comes in pairs and in order.
class RecordingObserver : public holvane::SheetObserver
{
public:
    int rows = 0;
    int steps = 0;
    int pending = 0; // rows announced, not yet inserted or removed
    bool ordered = true;
    SheetDocument *document = nullptr;

    void rowsAboutToBeInserted(int position, int count) override
    {
        ordered = ordered && pending == 0 && count > 0 && position >= 0 && position <= rows &&
                  document->rowCount() == rows;
        pending = count;
    }
    void rowsWereInserted(int, int count) override
    {
        ordered = ordered && pending == count && document->rowCount() == rows + count;
        rows += count;
        pending = 0;
    }
    void rowsAboutToBeRemoved(int position, int count) override
    {
        ordered = ordered && pending == 0 && count > 0 && position >= 0 &&
                  position + count <= rows && document->rowCount() == rows;
        pending = -count;
    }
    void rowsWereRemoved(int, int count) override
    {
        ordered = ordered && pending == -count && document->rowCount() == rows - count;
        rows -= count;
        pending = 0;
    }
    void rowEdited(int row) override { ordered = ordered && row >= 0 && row < rows; }
    void stepDone() override
    {
        ordered = ordered && pending == 0;
        ++steps;
    }
};

struct Snapshot
{
    std::vector<QStringList> cells;
    std::vector<QString> notes;
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshotOf(const SheetDocument &document)
{
    Snapshot s;
    for (const SheetRow &row : document.rows()) {
        s.cells.push_back(row.cells);
        s.notes.push_back(row.note);
    }
    return s;
}

QStringList blankCells(int columns)
{
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells << QString();
    return cells;
}

} // namespace

class tst_SheetDocument : public QObject
{
    Q_OBJECT

private slots:
    void randomSteps_data();
    void randomSteps();
    void resultColumns();
};

void tst_SheetDocument::randomSteps_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("columns");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u", seed) << seed << int(1 + seed % 5);
}

// Each operation is worked out on a plain list of rows, written for the test: the document must
// hold the same rows and notes after every step, undo and redo, and make a step exactly when
// something changes.
void tst_SheetDocument::randomSteps()
{
    QFETCH(quint32, seed);
    QFETCH(int, columns);
    QRandomGenerator random(seed);
    QObject parent;
    RecordingObserver observer;
    SheetDocument document(observer, &parent);
    observer.document = &document;
    document.reset(columns, {});
    observer.rows = document.rowCount();
    QCOMPARE(document.rowCount(), 1); // no rows: one blank row

    const QStringList texts = {QString(), u"1"_s, u"a"_s, u"2.5"_s, u"hole"_s};
    const auto text = [&] {
        return texts[random.bounded(int(texts.size()))];
    };

    std::vector<Snapshot> history{snapshotOf(document)};
    std::size_t at = 0; // the state shown: history[at]
    for (int step = 0; step < 300; ++step) {
        Snapshot expected = history[at];
        const int rows = int(expected.cells.size());
        const int stepsBefore = observer.steps;
        const int op = random.bounded(5);
        bool changes = false;
        if (op == 0 && at > 0) {
            document.undoStack()->undo();
            --at;
            QCOMPARE(observer.steps, stepsBefore + 1);
            QVERIFY(snapshotOf(document) == history[at]);
            continue;
        }
        if (op == 1 && at + 1 < history.size()) {
            document.undoStack()->redo();
            ++at;
            QCOMPARE(observer.steps, stepsBefore + 1);
            QVERIFY(snapshotOf(document) == history[at]);
            continue;
        }
        if (op <= 2) {
            // Edits, some outside the columns, beyond the last row or changing nothing; each is
            // compared with the cell as it was before the step.
            QList<CellEdit> edits;
            const int count = 1 + random.bounded(4);
            for (int i = 0; i < count; ++i)
                edits.append(
                    {random.bounded(rows + 3) - 1, random.bounded(columns + 2) - 1, text()});
            const Snapshot before = expected;
            int lastRow = rows - 1;
            std::vector<CellEdit> kept;
            for (const CellEdit &edit : edits) {
                if (edit.row < 0 || edit.column < 0 || edit.column >= columns)
                    continue;
                if (edit.row < rows &&
                    before.cells[std::size_t(edit.row)][edit.column] == edit.text)
                    continue;
                kept.push_back(edit);
                lastRow = std::max(lastRow, edit.row);
            }
            while (int(expected.cells.size()) <= lastRow) {
                expected.cells.push_back(blankCells(columns));
                expected.notes.emplace_back();
            }
            for (const CellEdit &edit : kept) {
                expected.cells[std::size_t(edit.row)][edit.column] = edit.text;
                expected.notes[std::size_t(edit.row)].clear();
            }
            changes = !kept.empty() || lastRow >= rows;
            document.editCells(edits, u"Edit"_s);
        } else if (op == 3) {
            // Rows of any length, cut or padded to the columns, at a position clamped to the rows.
            QList<SheetRow> added;
            const int count = 1 + random.bounded(3);
            for (int i = 0; i < count; ++i) {
                SheetRow row;
                const int length = random.bounded(columns + 3);
                for (int c = 0; c < length; ++c)
                    row.cells << text();
                row.note = random.bounded(2) ? u"from a file"_s : QString();
                added.append(row);
            }
            const int position = random.bounded(rows + 3) - 1;
            const int clamped = std::clamp(position, 0, rows);
            for (int i = 0; i < count; ++i) {
                QStringList cells = added[i].cells.mid(0, columns);
                while (cells.size() < columns)
                    cells << QString();
                expected.cells.insert(expected.cells.begin() + clamped + i, cells);
                expected.notes.insert(expected.notes.begin() + clamped + i, added[i].note);
            }
            changes = true;
            document.insertRows(position, added, u"Insert"_s);
        } else {
            // Rows given in any order, repeated or out of range; removing all leaves a blank row.
            QList<int> removed;
            const int count = 1 + random.bounded(3);
            for (int i = 0; i < count; ++i)
                removed << random.bounded(rows + 2) - 1;
            std::vector<int> valid;
            for (int row : std::as_const(removed))
                if (row >= 0 && row < rows)
                    valid.push_back(row);
            std::sort(valid.begin(), valid.end());
            valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
            for (auto it = valid.rbegin(); it != valid.rend(); ++it) {
                expected.cells.erase(expected.cells.begin() + *it);
                expected.notes.erase(expected.notes.begin() + *it);
            }
            if (expected.cells.empty()) {
                expected.cells.push_back(blankCells(columns));
                expected.notes.emplace_back();
            }
            changes = !valid.empty();
            document.removeRows(removed, u"Remove"_s);
        }
        QVERIFY(snapshotOf(document) == expected);
        QCOMPARE(observer.steps, stepsBefore + (changes ? 1 : 0));
        if (changes) {
            history.resize(at + 1);
            history.push_back(expected);
            ++at;
        }
        QCOMPARE(document.undoStack()->index(), int(at));
        QVERIFY(observer.ordered);
        QCOMPARE(observer.rows, document.rowCount());
    }
    // Undone to the start, the document is its first blank row again.
    while (document.undoStack()->canUndo())
        document.undoStack()->undo();
    QVERIFY(snapshotOf(document) == history.front());
    QVERIFY(observer.ordered);
}

// The sheet shows the pattern library's result columns (pattern::SheetResultColumns): every
// one of them has its column, with and without a fit, and a row's message has none; a file's
// result headers stay the fourteen they were.
void tst_SheetDocument::resultColumns()
{
    using holvane::pattern::ResultColumn;
    holvane::TPatternModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const bool fit : {false, true}) {
        model.setFit(fit ? holvane::pattern::FitMode::Rotate : holvane::pattern::FitMode::None,
                     std::nullopt);
        const int first = model.inputColumnCount();
        int shown = 0;
        for (std::size_t i = 0; i < holvane::pattern::SheetResultColumns.size(); ++i) {
            const ResultColumn field = holvane::pattern::SheetResultColumns[i];
            const int column = model.columnOf(field);
            if (!fit && i >= holvane::pattern::SheetPlainResultCount) {
                QCOMPARE(column, -1);
                continue;
            }
            QCOMPARE(column, first + int(i));
            QCOMPARE(model.resultField(column), std::optional<ResultColumn>(field));
            ++shown;
        }
        QCOMPARE(model.columnCount(), first + shown);
        QCOMPARE(model.columnOf(ResultColumn::Message), -1);
    }
    QCOMPARE(model.headerData(model.columnOf(ResultColumn::Final), Qt::Horizontal, Qt::DisplayRole)
                 .toString(),
             u"Result"_s);
    QCOMPARE(holvane::pattern::result_column_name(ResultColumn::Message), "message");
    QCOMPARE(holvane::pattern::result_column_name(ResultColumn::FitVerdict), "fit_verdict");
    QVERIFY(holvane::pattern::result_column_name(ResultColumn::Final).empty());
    QVERIFY(!holvane::pattern::result_column_from_header(""));
}

QTEST_MAIN(tst_SheetDocument)
#include "tst_sheet_document.moc"
