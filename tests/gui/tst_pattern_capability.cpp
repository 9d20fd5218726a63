// SPDX-License-Identifier: MIT
// The Pattern window with a serial column: three holes of a plate measured on five parts, one of
// them at MMC with its size varying part to part. The Part list shows one part's rows; the
// Capability view gives each hole's capability as holvane-batch --capability does, its scatter
// selects a row when a sample is clicked; the report has a capability page.
#include "capability/Capability.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/report/PatternReport.h"
#include "patternwin/views/CapabilityTexts.h"
#include "patternwin/views/CapabilityView.h"
#include "patternwin/views/PatternPlot.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "report/ReportOutput.h"
#include "support/PatternWindowTest.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using holvane::pattern::FitMode;

namespace {

constexpr int Parts = 5;
// Per part: H1's size (a hole at MMC, 10.0 to 10.1, tolerance 0.2: its bonus is size − 10.0),
// then the deviations of H1, H2 and H3. S4's H1 is out of its zone (position 0.2506 beyond
// 0.2 + 0.03).
const double H1Size[Parts] = {10.00, 10.05, 10.02, 10.03, 10.01};
const double Dx[3][Parts] = {{0.03, -0.02, 0.05, 0.11, -0.04},
                             {0.02, 0.05, -0.03, 0.01, 0.04},
                             {-0.01, 0.03, 0.02, -0.05, 0.06}};
const double Dy[3][Parts] = {{0.01, 0.04, -0.03, 0.06, 0.02},
                             {-0.02, 0.03, 0.05, -0.04, 0.00},
                             {0.04, -0.01, 0.03, 0.02, -0.06}};
const double BasicX[3] = {0, 40, 20}, BasicY[3] = {0, 0, 30};

// Row 3·part + hole of the file.
QString serialCsv()
{
    QString text =
        u"pattern,serial,id,feature,modifier,tolerance,size_max,size_min,size,x,y,mx,my\n"_s;
    for (int part = 0; part < Parts; ++part) {
        for (int hole = 0; hole < 3; ++hole) {
            const QString limits = hole == 0
                                       ? u"MMC,0.2,10.1,10.0,%1"_s.arg(H1Size[part], 0, 'f', 2)
                                       : u"RFS,0.3,,,"_s;
            text += u"plate,S%1,H%2,hole,%3,%4,%5,%6,%7\n"_s.arg(part + 1)
                        .arg(hole + 1)
                        .arg(limits)
                        .arg(BasicX[hole])
                        .arg(BasicY[hole])
                        .arg(BasicX[hole] + Dx[hole][part], 0, 'f', 3)
                        .arg(BasicY[hole] + Dy[hole][part], 0, 'f', 3);
        }
    }
    return text;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text.toUtf8());
    return path;
}

QString batchProgram()
{
    QString program = QStringLiteral(HOLVANE_BATCH_PROGRAM);
    if (const QString dirEnv = qEnvironmentVariable("HOLVANE_BUILD_DIR"); !dirEnv.isEmpty())
        program = dirEnv + u"/holvane-batch"_s;
    return program;
}

} // namespace

class tst_PatternCapability : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void partListShowsOnePart();
    void capabilityAsTheBatchToolGivesIt_data();
    void capabilityAsTheBatchToolGivesIt();
    void eachPartHasItsOwnZone();
    void clickingASampleSelectsItsRow_data();
    void clickingASampleSelectsItsRow();
    void modelsKeepTheContract();
    void withoutSerialsNothingChanges();
    void keysWithBlanksAreOneKey();
    void reportHasACapabilityPage();
    void reportPlotsEveryFeatureNotCapable_data();
    void reportPlotsEveryFeatureNotCapable();
    void manyRowsStayQuick();
    void targetKeptWithTheFile();
    void individualsChartLimits();

private:
    int rowOf(int part, int hole) const { return 3 * part + hole; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Each function starts with the five plates' file open.
void tst_PatternCapability::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = writeFile(*m_dir, u"plates.csv"_s, serialCsv());
    openWindow();
    QVERIFY(m_form->openFile(m_path));
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
}

// Blanks around a serial, pattern or id cell are no part of its key, as in holvane-batch: the
// rows of part S1 written "S1", " S1" and "S1 " are one part, fitted and summed up together,
// and " H1" in another part is the characteristic H1. The sheet keeps the cells as typed.
void tst_PatternCapability::keysWithBlanksAreOneKey()
{
    QString text = serialCsv();
    text.replace(u"plate,S1,H2,"_s, u"plate,\" S1\",H2,"_s);
    text.replace(u"plate,S1,H3,"_s, u"\"plate \",\"S1  \",H3,"_s);
    text.replace(u"plate,S2,H1,"_s, u"plate,S2,\" H1\","_s);
    const QString path = writeFile(*m_dir, u"blanks.csv"_s, text);
    QVERIFY(m_form->openFile(path));
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));

    const holvane::TPatternModel &model = *m_form->Model;
    QCOMPARE(int(model.patterns().size()), Parts);
    QCOMPARE(model.patterns()[0].rows.size(), std::size_t(3));
    QCOMPARE(model.patterns()[0].key, u"plate"_s);
    QCOMPARE(model.patterns()[0].serial, u"S1"_s);
    QComboBox *parts = m_form->findChild<QComboBox *>(u"PartList"_s);
    QVERIFY(parts);
    QCOMPARE(parts->count(), Parts + 1);
    QCOMPARE(parts->itemText(1), u"S1"_s);
    QCOMPARE(model.characteristics().size(), std::size_t(3));
    QCOMPARE(model.characteristics()[0].id, u"H1"_s);
    QCOMPARE(model.characteristics()[0].result.n, std::int64_t(Parts));
    QCOMPARE(model.cellText(rowOf(0, 1), model.serialColumn()), u" S1"_s);
    QCOMPARE(model.cellText(rowOf(1, 0), int(holvane::pattern::Column::Id)), u" H1"_s);
}

void tst_PatternCapability::cleanup()
{
    closeWindow();
    m_dir.reset();
}

void tst_PatternCapability::partListShowsOnePart()
{
    QComboBox *parts = m_form->findChild<QComboBox *>(u"PartList"_s);
    QVERIFY(parts);
    QVERIFY(parts->isVisible());
    QCOMPARE(parts->count(), Parts + 1); // all parts, then each serial in file order
    QCOMPARE(parts->itemText(3), u"S3"_s);
    // Five parts of one pattern: each part is a pattern of its own, fitted and summed up alone.
    QCOMPARE(int(m_form->Model->patterns().size()), Parts);

    parts->setCurrentIndex(3);
    for (int row = 0; row < 3 * Parts; ++row)
        QCOMPARE(m_form->Sheet->isRowHidden(row), row / 3 != 2);
    const int current = m_form->Sheet->currentIndex().row();
    QCOMPARE(current / 3, 2);
    QCOMPARE(m_form->Model->serialOf(current), u"S3"_s);
    QVERIFY2(
        m_form->Summary->text().contains(u"\nPart S3 (3 of 5 parts), pattern plate: 3 features"_s),
        qPrintable(m_form->Summary->text()));
    QCOMPARE(m_form->Plot->content().features.size(), std::size_t(3));

    // Part S4 has the hole out of its zone.
    m_form->showPart(u"S4"_s);
    QCOMPARE(parts->currentIndex(), 4);
    QVERIFY(m_form->Summary->text().contains(u"1 fail"_s));

    parts->setCurrentIndex(0);
    for (int row = 0; row < 3 * Parts; ++row)
        QVERIFY(!m_form->Sheet->isRowHidden(row));
}

void tst_PatternCapability::capabilityAsTheBatchToolGivesIt_data()
{
    QTest::addColumn<FitMode>("fit");
    QTest::addColumn<QString>("option");
    QTest::newRow("no fit") << FitMode::None << QString();
    // Each part's pattern fitted on its own, its fitted deviations the samples.
    QTest::newRow("translate and rotate") << FitMode::Rotate << u"rotate"_s;
}

// The view's table is holvane-batch's capability file, cell for cell.
void tst_PatternCapability::capabilityAsTheBatchToolGivesIt()
{
    QFETCH(FitMode, fit);
    QFETCH(QString, option);
    m_form->setFitMode(fit);
    QDockWidget *dock = m_form->findChild<QDockWidget *>(u"CapabilityView"_s);
    QVERIFY(dock);
    QVERIFY(dock->isVisible()); // a file with serials opens with it
    QTableView *table = m_form->findChild<QTableView *>(u"CapabilityTable"_s);
    QVERIFY(table);
    const QAbstractItemModel *model = table->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 18);

    const QString out = m_dir->filePath(u"cap.csv"_s);
    QProcess batch;
    QStringList arguments{u"--capability"_s, out, m_path};
    if (!option.isEmpty())
        arguments = QStringList{u"--fit"_s, option} + arguments;
    batch.start(batchProgram(), arguments);
    QVERIFY(batch.waitForFinished(30000));
    QVERIFY(batch.exitCode() == 0 || batch.exitCode() == 1);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).trimmed().split(u'\n');
    QCOMPARE(lines.size(), 4);
    const QStringList header = lines[0].split(u',');
    QCOMPARE(header.size(), 18);
    // The view's columns in their own order, each naming its file column in its tooltip.
    QList<int> fileColumn;
    for (int c = 0; c < 18; ++c) {
        const QString tip = model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
        int found = -1;
        for (int f = 0; f < header.size(); ++f)
            if (tip.endsWith(u"("_s + header[f] + u" in holvane-batch's capability file)"_s))
                found = f;
        QVERIFY2(found >= 0, qPrintable(tip));
        QVERIFY(!fileColumn.contains(found));
        fileColumn << found;
    }
    // The verdict first: feature, parts, out, Ppk, its bound, ppm, capable.
    QCOMPARE((QList<int>{fileColumn.begin(), fileColumn.begin() + 7}),
             (QList<int>{1, 2, 3, 12, 15, 11, 16}));
    const QStringList titles{u"Feature"_s,     u"Parts"_s,   u"Out"_s,    u"Ppk"_s,
                             u"Lower bound"_s, u"ppm out"_s, u"Capable"_s};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
    for (int r = 0; r < 3; ++r) {
        const QStringList cells = lines[r + 1].split(u',');
        for (int c = 0; c < 18; ++c)
            QVERIFY2(model->index(r, c).data().toString() == cells[fileColumn[c]],
                     qPrintable(u"row %1 %2: %3, batch %4"_s.arg(r).arg(
                         header[fileColumn[c]], model->index(r, c).data().toString(),
                         cells[fileColumn[c]])));
    }
    QCOMPARE(model->index(0, 1).data().toString(), u"5"_s); // parts
    if (fit == FitMode::None)
        QCOMPARE(model->index(0, 2).data().toString(), u"1"_s); // out: S4
    // With a fit, the samples are each part's fitted deviations over its fitted zone.
    for (const auto &point : m_form->Model->characteristics()[0].samples) {
        const holvane::pattern::FittedRow *fitted = m_form->Model->fitted(point.row);
        if (fit == FitMode::None) {
            QVERIFY(!fitted);
            continue;
        }
        QVERIFY(fitted && fitted->valid);
        QCOMPARE(point.ux, fitted->dx / (fitted->allowed / 2));
        QCOMPARE(point.uy, fitted->dy / (fitted->allowed / 2));
    }
}

// Each part's H1 sample is its deviation over its own zone: tolerance plus that part's bonus.
void tst_PatternCapability::eachPartHasItsOwnZone()
{
    holvane::capability::CapabilityAccumulator expected;
    for (int part = 0; part < Parts; ++part) {
        holvane::capability::CapabilitySample s;
        s.dx = Dx[0][part];
        s.dy = Dy[0][part];
        s.zone_radius = (0.2 + (H1Size[part] - 10.0)) / 2;
        s.position = 2 * std::hypot(s.dx, s.dy);
        expected.add(s);
    }
    const holvane::capability::CapabilityResult want = expected.result();
    const holvane::TPatternModel::Characteristic &h1 = m_form->Model->characteristics()[0];
    QCOMPARE(h1.id, u"H1"_s);
    QCOMPARE(h1.result.n, want.n);
    QVERIFY(h1.result.ppk && want.ppk);
    QVERIFY(std::abs(h1.result.ppk->value - want.ppk->value) < 1e-6);
    QVERIFY(std::abs(*h1.result.ppm - *want.ppm) < 1e-6 * *want.ppm);
    QCOMPARE(h1.samples.size(), std::size_t(Parts));
    for (int part = 0; part < Parts; ++part) {
        const auto &point = h1.samples[std::size_t(part)];
        QCOMPARE(point.row, rowOf(part, 0));
        const double radius = (0.2 + (H1Size[part] - 10.0)) / 2;
        QVERIFY(std::abs(point.ux - Dx[0][part] / radius) < 1e-6);
        QVERIFY(std::abs(point.uy - Dy[0][part] / radius) < 1e-6);
    }
    QVERIFY(h1.samples[3].out);
}

void tst_PatternCapability::clickingASampleSelectsItsRow_data()
{
    QTest::addColumn<QString>("plot");
    QTest::addColumn<int>("shownPart"); // the Part list's choice before the click
    QTest::newRow("scatter") << u"CapabilityScatter"_s << 0;
    // A part of another part's rows: the sheet turns to the part of the sample clicked.
    QTest::newRow("scatter, another part shown") << u"CapabilityScatter"_s << 1;
    QTest::newRow("run chart") << u"CapabilityRunChart"_s << 0;
}

void tst_PatternCapability::clickingASampleSelectsItsRow()
{
    QFETCH(QString, plot);
    QFETCH(int, shownPart);
    m_form->PartList->setCurrentIndex(shownPart);
    QTableView *table = m_form->findChild<QTableView *>(u"CapabilityTable"_s);
    table->setCurrentIndex(table->model()->index(1, 0)); // H2
    auto *chart = m_form->findChild<TCapabilityPlot *>(plot);
    QVERIFY(chart);
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->content().samples.size(), std::size_t(Parts));
    // S4's sample of H2.
    const std::optional<QPointF> point = chart->samplePoint(3);
    QVERIFY(point);
    QTest::mouseClick(chart, Qt::LeftButton, {}, point->toPoint());
    QCOMPARE(m_form->Sheet->currentIndex().row(), rowOf(3, 1));
    QVERIFY(!m_form->Sheet->isRowHidden(rowOf(3, 1)));
    QVERIFY(m_form->Sheet->selectionModel()->isRowSelected(rowOf(3, 1), {}));
    QCOMPARE(chart->selectedRow(), rowOf(3, 1));
    if (shownPart != 0)
        QCOMPARE(m_form->PartList->currentText(), u"S4"_s);
    // A click beside every sample selects nothing new.
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(m_form->Sheet->currentIndex().row(), rowOf(3, 1));

    // The sheet's current row picks its feature in the view.
    m_form->Sheet->setCurrentIndex(m_form->Model->index(rowOf(1, 2), 0));
    QCOMPARE(table->currentIndex().row(), 2);
    QCOMPARE(chart->selectedRow(), rowOf(1, 2));
}

// Both models keep Qt's contract while the sheet is edited, rows come and go and the serial
// column gives new parts.
void tst_PatternCapability::modelsKeepTheContract()
{
    QAbstractItemModelTester sheet(m_form->Model,
                                   QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView *table = m_form->findChild<QTableView *>(u"CapabilityTable"_s);
    QAbstractItemModelTester capability(table->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    holvane::TPatternModel &model = *m_form->Model;
    const int serial = model.serialColumn();
    QVERIFY(serial >= holvane::TPatternModel::FixedInputColumns);
    // A new id on one part: a fourth feature with one sample.
    model.editCells({{rowOf(0, 2), int(holvane::pattern::Column::Id), u"H9"_s}}, u"Edit"_s);
    QCOMPARE(table->model()->rowCount(), 4); // H1, H2, H9, H3 in order of first appearance
    QCOMPARE(table->model()->index(2, 0).data().toString(), u"H9"_s);
    QCOMPARE(
        table->model()->index(2, holvane::capability_column_named("message")).data().toString(),
        u"fewer than 3 samples"_s);
    QCOMPARE(
        table->model()->index(2, holvane::capability_column_named("capable")).data().toString(),
        u"too few parts"_s);
    // A sixth part.
    model.editCells({{rowOf(4, 0), serial, u"S6"_s}}, u"Edit"_s);
    QCOMPARE(m_form->PartList->count(), Parts + 2);
    model.removeSheetRows({rowOf(1, 0), rowOf(1, 1)}, u"Delete"_s);
    model.undoStack()->undo();
    model.undoStack()->undo();
    model.undoStack()->undo();
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(m_form->PartList->count(), Parts + 1);
}

// A file without a serial column: no Part list, patterns grouped by the pattern cell alone.
void tst_PatternCapability::withoutSerialsNothingChanges()
{
    QString text = serialCsv();
    text.replace(u",S1,"_s, u","_s)
        .replace(u",S2,"_s, u","_s)
        .replace(u",S3,"_s, u","_s)
        .replace(u",S4,"_s, u","_s)
        .replace(u",S5,"_s, u","_s)
        .replace(u"pattern,serial,"_s, u"pattern,"_s);
    QVERIFY(m_form->openFile(writeFile(*m_dir, u"one.csv"_s, text)));
    QCOMPARE(m_form->Model->serialColumn(), -1);
    QVERIFY(!m_form->PartList->isVisible());
    QCOMPARE(int(m_form->Model->patterns().size()), 1);
    QCOMPARE(m_form->Model->patterns()[0].rows.size(), std::size_t(3 * Parts));
    QVERIFY(!m_form->Summary->text().contains(u"part"_s));
    // The same ids on one part: each feature's message says so.
    const holvane::TPatternModel::Characteristic &h1 = m_form->Model->characteristics()[0];
    QCOMPARE(h1.samples.size(), std::size_t(Parts));
    QVERIFY(QString::fromStdString(h1.result.message()).contains(u"twice in one part"_s));
}

void tst_PatternCapability::reportHasACapabilityPage()
{
    const holvane::PatternReport report =
        holvane::pattern_report(*m_form->Model, {}, {}, holvane::ReportPlots::All);
    QVERIFY(report.capability);
    QCOMPARE(report.capability->rows.size(), 3);
    QVERIFY(report.capability->plot);
    // The worst feature is H1, the one with a part outside.
    QCOMPARE(report.capability->plot->title, u"Pattern plate, H1"_s);
    QCOMPARE(report.sections.size(), std::size_t(Parts));
    QCOMPARE(report.sections[1].heading, u"Pattern plate, part S2"_s);

    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext is missing (scripts/install-deps installs poppler-utils)");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"capability.pdf"_s);
    const holvane::ReportOutcome outcome = holvane::write_report_pdf(
        path, holvane::pattern_report_document(report),
        [&](holvane::ReportCanvas &canvas) { holvane::draw_pattern_report(canvas, report); });
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    if (const QString keep = qEnvironmentVariable("HOLVANE_KEEP_REPORT"); !keep.isEmpty()) {
        QFile::remove(keep + u"-capability.pdf"_s);
        QFile::copy(path, keep + u"-capability.pdf"_s);
    }
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    QVERIFY(text.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    // The capability page and the pages of plots that follow it, at the end.
    const QString last = pdf.mid(pdf.lastIndexOf(u"Capability of position"_s));
    QVERIFY2(last.contains(u"Capability of position"_s), qPrintable(last));
    QVERIFY2(last.contains(u"How the capability is computed"_s), qPrintable(last));
    QVERIFY2(last.contains(u"The worst feature, Pattern plate, H1"_s), qPrintable(last));
    // The table's header and H1's row, as the view shows it.
    QVERIFY(last.contains(
        QRegularExpression(u"Feature +Parts +Out +Ppk +Lower bound +ppm out +Capable"_s)));
    QVERIFY2(last.contains(u"Capable: Ppk reaches 1.33."_s), qPrintable(last));
    QVERIFY(last.contains(QRegularExpression(
        u"H1 +5 +1 +"_s + QRegularExpression::escape(holvane::capability_cell(
                              *m_form->Model, 0, holvane::capability_column_named("ppk"))))));
}

// Besides the worst feature (H1), the report plots every feature that is not capable against
// the sheet's target, under a caption that says so, and no feature that is.
void tst_PatternCapability::reportPlotsEveryFeatureNotCapable_data()
{
    QTest::addColumn<double>("target");
    QTest::addColumn<QStringList>("plotted");
    QTest::newRow("all capable") << 0.01 << QStringList{};
    QTest::newRow("none capable") << 100.0 << QStringList{u"H2"_s, u"H3"_s};
}

void tst_PatternCapability::reportPlotsEveryFeatureNotCapable()
{
    QFETCH(double, target);
    QFETCH(QStringList, plotted);
    m_form->Model->setCapabilityTarget({target, false});
    const holvane::PatternReport report = holvane::pattern_report(*m_form->Model, {});
    QVERIFY(report.capability && report.capability->plot);
    QCOMPARE(report.capability->plot->title, u"Pattern plate, H1"_s);
    QStringList titles;
    for (const auto &plot : report.capability->notCapable) {
        titles << plot.content.title.section(u", "_s, 1);
        QVERIFY2(plot.caption.startsWith(
                     u"Pattern plate, %1 is not capable: Ppk "_s.arg(titles.constLast())),
                 qPrintable(plot.caption));
    }
    QCOMPARE(titles, plotted);

    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext is missing (scripts/install-deps installs poppler-utils)");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"capability.pdf"_s);
    const holvane::ReportOutcome outcome = holvane::write_report_pdf(
        path, holvane::pattern_report_document(report),
        [&](holvane::ReportCanvas &canvas) { holvane::draw_pattern_report(canvas, report); });
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    if (const QString keep = qEnvironmentVariable("HOLVANE_KEEP_REPORT"); !keep.isEmpty()) {
        const QString copy = keep + u"-not-capable-%1.pdf"_s.arg(plotted.size());
        QFile::remove(copy);
        QFile::copy(path, copy);
    }
    QProcess text;
    text.start(u"pdftotext"_s, {path, u"-"_s});
    QVERIFY(text.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    QCOMPARE(pdf.count(u"is not capable: Ppk"_s), plotted.size());
}

// Ten thousand rows (100 holes on 100 parts): opening, an edit and a part chosen stay quick.
void tst_PatternCapability::manyRowsStayQuick()
{
    QString text = u"pattern,serial,id,feature,tolerance,x,y,mx,my\n"_s;
    for (int part = 0; part < 100; ++part)
        for (int hole = 0; hole < 100; ++hole)
            text += u"p,S%1,H%2,hole,0.3,%3,0,%4,%5\n"_s.arg(part)
                        .arg(hole)
                        .arg(hole * 10)
                        .arg(hole * 10 + 0.001 * ((part * 7 + hole) % 41 - 20), 0, 'f', 3)
                        .arg(0.001 * ((part * 13 + hole * 3) % 37 - 18), 0, 'f', 3);
    const QString path = writeFile(*m_dir, u"many.csv"_s, text);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(m_form->openFile(path));
    QCOMPARE(m_form->Model->characteristics().size(), std::size_t(100));
    QCOMPARE(m_form->Model->characteristics()[0].result.n, std::int64_t(100));
    const qint64 open = timer.restart();
    m_form->Model->editCells({{5, int(holvane::pattern::Column::Mx), u"50.01"_s}}, u"Edit"_s);
    QApplication::processEvents();
    const qint64 edit = timer.restart();
    m_form->PartList->setCurrentIndex(50);
    QApplication::processEvents();
    const qint64 part = timer.restart();
    qInfo("10,000 rows: open %lld ms, an edit %lld ms, a part chosen %lld ms", open, edit, part);
    QVERIFY2(edit < 1500 && part < 1500, "the window is slow with 10,000 rows");
}

// The target and the tick box judge the capable column and go with the file as a # line of
// their own, which holvane-batch passes over; a file without the line has the default.
void tst_PatternCapability::targetKeptWithTheFile()
{
    auto *target = m_form->findChild<QDoubleSpinBox *>(u"PpkTarget"_s);
    auto *byBound = m_form->findChild<QCheckBox *>(u"ByLowerBound"_s);
    QVERIFY(target && byBound);
    QCOMPARE(target->value(), 1.33);
    QVERIFY(!byBound->isChecked());
    QVERIFY(m_form->unsavedChanges().isEmpty());
    const int capable = holvane::capability_column_named("capable");
    QTableView *table = m_form->findChild<QTableView *>(u"CapabilityTable"_s);
    target->setValue(0.01);
    QCOMPARE(m_form->Model->capabilityTarget().ppk, 0.01);
    byBound->setChecked(true);
    QVERIFY(m_form->unsavedChanges().contains(u"capability target"_s));
    const QString verdict = table->model()->index(0, capable).data().toString();
    const auto &r = m_form->Model->characteristics()[0].result;
    QCOMPARE(verdict, r.ppk_lower && r.ppk_lower->value >= 0.01 ? u"capable"_s : u"not capable"_s);

    const QString saved = m_dir->filePath(u"target.csv"_s);
    QVERIFY(m_form->saveTo(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains("\n# holvane-sheet capability target: 0.01, by lower bound\n") ||
                 bytes.startsWith("# holvane-sheet capability target: 0.01, by lower bound\n"),
             bytes.left(300).constData());
    QVERIFY(m_form->openFile(m_path)); // the default again
    QCOMPARE(target->value(), 1.33);
    QVERIFY(!byBound->isChecked());
    QVERIFY(m_form->openFile(saved));
    QCOMPARE(target->value(), 0.01);
    QVERIFY(byBound->isChecked());
    QCOMPARE(m_form->Model->capabilityTarget().byLowerBound, true);
    QVERIFY(m_form->unsavedChanges().isEmpty());
}

// The run chart's individuals chart: the mean of the Used % values and mean ± 2.66 times the
// mean moving range, samples without a value left out.
void tst_PatternCapability::individualsChartLimits()
{
    holvane::CapabilityPlotContent content;
    for (const std::optional<double> used :
         {std::optional<double>(10), std::optional<double>(30), std::optional<double>(),
          std::optional<double>(20), std::optional<double>(140)}) {
        holvane::CapabilityPlotSample s;
        s.used = used;
        content.samples.push_back(s);
    }
    const std::optional<holvane::IndividualsLimits> limits = holvane::individuals_limits(content);
    QVERIFY(limits);
    QCOMPARE(limits->centre, 50.0);
    const double mr = (20.0 + 10.0 + 120.0) / 3;
    QCOMPARE(limits->upper, 50 + 2.66 * mr);
    QCOMPARE(limits->lower, 50 - 2.66 * mr);
    QVERIFY(!limits->beyond(140));
    QVERIFY(limits->beyond(50 + 2.66 * mr + 1));
    content.samples.resize(2);
    content.samples[1].used.reset();
    QVERIFY(!holvane::individuals_limits(content)); // one value
}

QTEST_MAIN(tst_PatternCapability)
#include "tst_pattern_capability.moc"
