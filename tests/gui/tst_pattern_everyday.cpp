// SPDX-License-Identifier: MIT
// The Pattern window in everyday use: File > New, recent files and the last folder kept in the
// settings (a temporary folder here, never the user's), Import that replaces or appends with
// values for the columns a file lacks and a warning for repeated IDs, the keyboard reaching
// every control with mnemonics used once, and columns as wide as their cells.
#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "pattern/Columns.h"
#include "patternwin/dialogs/BoltCircle.h"
#include "patternwin/dialogs/DatumShift.h"
#include "patternwin/dialogs/ImportDialog.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/views/PatternPlot.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "support/PatternWindowTest.h"
#include "widgets/ErrorReport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using holvane::pattern::Column;
using holvane::pattern::FitMode;
using testsupport::whenModal;

namespace {

const QString fourHoles = u"id\ttolerance\tx\ty\tmx\tmy\n"
                          "H1\t0.2\t10\t10\t10.02\t10\n"
                          "H2\t0.2\t30\t10\t30\t10.01\n"
                          "H3\t0.2\t30\t30\t29.99\t30\n"
                          "H4\t0.2\t10\t30\t10\t30.03\n"_s;

using testsupport::writeFile;

std::unique_ptr<QSettings> settings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, u"Holvane"_s, u"Holvane"_s);
}

// The letter after a single "&" in a control's text, lower case; none without one.
std::optional<QChar> mnemonic(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return std::nullopt;
}

// Every mnemonic of the controls a window or dialog shows (buttons, and labels that lead to a
// control), with the menu bar's titles; each letter once, else a message naming the clash.
QString mnemonicClashes(QWidget *top)
{
    QMap<QChar, QStringList> users;
    const auto note = [&users](const QString &text) {
        if (const auto letter = mnemonic(text))
            users[*letter] << text;
    };
    if (auto *window = qobject_cast<QMainWindow *>(top))
        for (QAction *menu : window->menuBar()->actions())
            note(menu->text());
    for (QAbstractButton *button : top->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(top))
            note(button->text());
    for (QLabel *label : top->findChildren<QLabel *>())
        if (label->isVisibleTo(top) && label->buddy())
            note(label->text());
    QStringList clashes;
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        if (it.value().size() > 1)
            clashes << it.key() + u": "_s + it.value().join(u" / "_s);
    return clashes.join(u"; "_s);
}

// The same within each menu (and its submenus), where the letters pick an entry.
QString menuClashes(QMenu *menu)
{
    QMap<QChar, QStringList> users;
    QStringList clashes;
    for (QAction *action : menu->actions()) {
        if (const auto letter = mnemonic(action->text()))
            users[*letter] << action->text();
        if (action->menu())
            if (const QString inner = menuClashes(action->menu()); !inner.isEmpty())
                clashes << inner;
    }
    for (auto it = users.cbegin(); it != users.cend(); ++it)
        if (it.value().size() > 1)
            clashes << menu->title() + u' ' + it.key() + u": "_s + it.value().join(u" / "_s);
    return clashes.join(u"; "_s);
}

} // namespace

class tst_PatternEveryday : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newAsksThenEmpties();
    void recentFilesAndLastFolder();
    void mainWindowRecentFiles();
    void importReplaceOrAppend_data();
    void importReplaceOrAppend();
    void keyboardReachesEveryControl();
    void mnemonicsOnce();
    void boltCircleTabOrder();
    void columnsFitTheirCells();

private:
    void pasteFourHoles() const { pasteAt(0, 0, fourHoles); }
};

void tst_PatternEveryday::initTestCase()
{
    holvane::setup_application();
    // The settings live where the test support put them, not in the user's folder.
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!home.isEmpty());
    QVERIFY2(settings()->fileName().startsWith(home), qPrintable(settings()->fileName()));
}

void tst_PatternEveryday::init()
{
    settings()->clear();
    openWindow();
}

// Ctrl+N asks about unsaved rows first (Cancel keeps them), then leaves an empty, untitled
// sheet without a fit.
void tst_PatternEveryday::newAsksThenEmpties()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    pasteFourHoles();
    m_form->setFitMode(FitMode::Translate);
    QVERIFY(m_form->saveTo(dir.filePath(u"holes.csv"_s)));
    m_form->Sheet->setCurrentIndex(model()->index(0, int(Column::Tolerance)));
    m_form->pasteText(u"0.3"_s);
    QVERIFY(m_form->hasUnsavedChanges());
    QCOMPARE(m_form->ActionNew->shortcut(), QKeySequence(QKeySequence::New));

    QString asked;
    whenModal(m_form.get(), "QMessageBox", [&asked](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        asked = box->objectName();
        box->button(QMessageBox::Cancel)->click();
    });
    QTest::keyClick(m_form.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(asked, u"UnsavedChangesBox"_s);
    QCOMPARE(model()->rowCount(), 4);
    QCOMPARE(m_form->filePath(), dir.filePath(u"holes.csv"_s));

    whenModal(m_form.get(), "QMessageBox", [](QWidget *modal) {
        static_cast<QMessageBox *>(modal)->button(QMessageBox::Discard)->click();
    });
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(m_form.get(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(model()->rowCount(), 1);
    QVERIFY(model()->isBlank(0));
    QCOMPARE(m_form->filePath(), QString());
    QCOMPARE(m_form->fitMode(), FitMode::None);
    QVERIFY(m_form->MaxShift->text().isEmpty());
    QVERIFY(!m_form->hasUnsavedChanges());
    QVERIFY(!m_form->Model->undoStack()->canUndo());
    QVERIFY(m_form->windowTitle().startsWith(u"Untitled"_s));
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
}

// Files opened and saved come back in File > Open Recent, newest first, in the next run too; a
// file gone is reported and leaves the list. The dialogs start where the last one was left.
void tst_PatternEveryday::recentFilesAndLastFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(u"a & b.csv"_s), b = dir.filePath(u"b.csv"_s);
    QVERIFY(!m_form->RecentMenu->menuAction()->isEnabled()); // nothing yet
    pasteFourHoles();
    QVERIFY(m_form->saveTo(a));
    QVERIFY(writeFile(b, "id,tolerance,x,y,mx,my\nB1,0.1,0,0,0,0\n"));
    QVERIFY(m_form->openFile(b));
    QVERIFY(m_form->openFile(a)); // once in the list, at the top again
    QVERIFY(m_form->openFile(b));

    const auto entries = [](const TPatternForm &form) {
        QStringList texts;
        for (QAction *action : form.RecentMenu->actions())
            texts << (action->isSeparator() ? u"--"_s : action->text());
        return texts;
    };
    const QStringList expected{u"&1 b.csv"_s, u"&2 a && b.csv"_s, u"--"_s, u"&Clear List"_s};
    QCOMPARE(entries(*m_form), expected);
    QVERIFY(m_form->RecentMenu->menuAction()->isEnabled());

    // The next run: a new window reads the same list, and its entry opens the file.
    TPatternForm next;
    QCOMPARE(entries(next), expected);
    next.RecentMenu->actions().at(1)->trigger();
    QCOMPARE(next.filePath(), a);
    QCOMPARE(next.Model->cellText(0, int(Column::Id)), u"H1"_s);

    // A file that is gone: said so, and dropped from the list.
    QVERIFY(QFile::remove(b));
    emit next.RecentMenu->aboutToShow();
    next.RecentMenu->actions().at(1)->trigger(); // b.csv, below a now
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.first().contains(u"b.csv"_s), qPrintable(m_reports.first()));
    QCOMPARE(next.filePath(), a);
    QCOMPARE(settings()->value(u"pattern/recentFiles"_s).toStringList(), QStringList{a});

    // The folder of the file last chosen in a dialog is where an untitled sheet's dialogs start,
    // in this run and the next.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString c = other.filePath(u"c.csv"_s);
    QVERIFY(writeFile(c, "id,tolerance,x,y,mx,my\nC1,0.1,0,0,0,0\n"));
    TPatternForm fresh;
    whenModal(&fresh, "QFileDialog", [&c](QWidget *modal) {
        auto *files = static_cast<QFileDialog *>(modal);
        files->setDirectory(QFileInfo(c).absolutePath());
        files->selectFile(c);
        static_cast<QDialog *>(files)->accept();
    });
    fresh.open();
    QCOMPARE(fresh.filePath(), c);
    TPatternForm later;
    QString startedIn;
    whenModal(&later, "QFileDialog", [&startedIn](QWidget *modal) {
        auto *files = static_cast<QFileDialog *>(modal);
        startedIn = files->directory().absolutePath();
        static_cast<QDialog *>(files)->reject();
    });
    later.importRows();
    QCOMPARE(startedIn, QDir(other.path()).absolutePath());
    QCOMPARE(m_reports.size(), 1);

    // Clear List empties it for good.
    emit later.RecentMenu->aboutToShow();
    later.RecentMenu->findChild<QAction *>(u"RecentFilesClear"_s)->trigger();
    QVERIFY(!settings()->contains(u"pattern/recentFiles"_s));
    QVERIFY(!later.RecentMenu->menuAction()->isEnabled());
}

// The main window keeps its own list of data files in its System menu.
void tst_PatternEveryday::mainWindowRecentFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"hole.hvfile"_s);
    TMainForm main;
    MainForm = &main;
    main.Tolerance->setText(u"0.014"_s);
    QVERIFY(main.save_to(path));
    QCOMPARE(main.MenuRecent->actions().constFirst()->text(), u"&1 hole.hvfile"_s);
    main.Tolerance->setText(u"0.5"_s);
    main.MenuRecent->actions().constFirst()->trigger();
    MainForm = nullptr;
    QCOMPARE(main.Tolerance->text(), u"0.014"_s);
    // The Pattern window's list is another.
    QVERIFY(!settings()->contains(u"pattern/recentFiles"_s));
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
}

// Import of CMM columns without feature, modifier or tolerance: every row takes the values
// chosen for them; the rows replace the sheet's or come after them (one undo step either way);
// an ID used twice within a pattern, in the file or with the rows it joins, is pointed out.
void tst_PatternEveryday::importReplaceOrAppend_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("repeated");
    QTest::addColumn<QStringList>("notRepeated");

    QTest::newRow("replace") << true << QStringList{u"H4"_s, u"C1"_s, u"c1"_s}
                             << QStringList{u"C1 (2 rows)"_s} << QStringList{u"H4"_s};
    QTest::newRow("append") << false << QStringList{u"H1"_s, u"H2"_s, u"H3"_s, u"H4"_s,
                                                    u"H4"_s, u"C1"_s, u"c1"_s}
                            << QStringList{u"C1 (2 rows)"_s, u"H4 (2 rows)"_s}
                            << QStringList{u"H1"_s};
}

void tst_PatternEveryday::importReplaceOrAppend()
{
    QFETCH(bool, replace);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, repeated);
    QFETCH(QStringList, notRepeated);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"cmm.txt"_s);
    QVERIFY(writeFile(path, "ID;Nominal X;Nominal Y;Meas X;Meas Y\n"
                            "H4;10;30;10;30.01\n"
                            "C1;50;0;50.02;0\n"
                            "c1 ;60;0;60;0.01\n"));
    pasteFourHoles();
    QString warning;
    bool toleranceOffered = false, featureOffered = false;
    whenModal<TImportDialog>(m_form.get(), [&](TImportDialog *d) {
        // Without a file column, the values for every row are offered.
        toleranceOffered = d->DefaultTolerance->isEnabled();
        featureOffered = d->DefaultFeature->isEnabled();
        d->DefaultTolerance->setText(u"0.1"_s);
        d->DefaultFeature->setCurrentText(u"pin"_s);
        d->DefaultModifier->setCurrentText(u"RFS"_s);
        (replace ? static_cast<QRadioButton *>(d->Replace) : d->Append)->setChecked(true);
        warning = d->findChild<QLabel *>(u"ImportDuplicates"_s)->text();
        d->accept();
    });
    QVERIFY(m_form->importFile(path));
    QVERIFY(toleranceOffered && featureOffered);
    QCOMPARE(column(int(Column::Id)), ids);
    const int first = replace ? 0 : 4;
    for (int r = first; r < model()->rowCount(); ++r) {
        QCOMPARE(model()->cellText(r, int(Column::Feature)), u"pin"_s);
        QCOMPARE(model()->cellText(r, int(Column::Modifier)), u"RFS"_s);
        QCOMPARE(model()->cellText(r, int(Column::Tolerance)), u"0.1"_s);
    }
    for (const QString &text : repeated)
        QVERIFY2(warning.contains(text), qPrintable(warning));
    for (const QString &id : notRepeated)
        QVERIFY2(!warning.contains(id + u" ("_s), qPrintable(warning));
    // One step undoes it, the sheet's rows back as they were.
    m_form->ActionUndo->trigger();
    QCOMPARE(column(int(Column::Id)), (QStringList{u"H1"_s, u"H2"_s, u"H3"_s, u"H4"_s}));
    QCOMPARE(model()->cellText(0, int(Column::Tolerance)), u"0.2"_s);
    QVERIFY2(m_reports.isEmpty(), qPrintable(m_reports.join(u'\n')));
}

// Tab walks the window: the buttons and fit settings, the sheet, the plot and both panes; in
// the sheet Tab moves between cells, so Ctrl+Tab leaves it (committing an edit) and
// Ctrl+Shift+Tab goes back. The plot takes the arrow keys.
void tst_PatternEveryday::keyboardReachesEveryControl()
{
    m_form->setMainWindowSource([] { return holvane::CalculateInputs{}; });
    pasteFourHoles();
    // A fit that takes a max shift, so that its box and the datum calculator are enabled.
    m_form->setFitMode(FitMode::Translate);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->BoltCircleButton->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), m_form->BoltCircleButton);

    QStringList walked;
    for (int step = 0; step < 40; ++step) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (!walked.isEmpty() && focus == m_form->BoltCircleButton)
            break;
        walked << focus->objectName();
        if (focus == m_form->Sheet) {
            QTest::keyClick(focus, Qt::Key_Tab); // a cell to the right, still in the sheet
            QCOMPARE(QApplication::focusWidget(), m_form->Sheet);
            QCOMPARE(m_form->Sheet->currentIndex().column(), 1);
            QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
        } else {
            QTest::keyClick(focus, Qt::Key_Tab);
        }
    }
    for (const char *name : {"BoltCircleButton", "FromMainButton", "FitMode", "MaxShift",
                             "DatumShiftButton", "DecisionRule", "Uncertainty", "PatternSheet",
                             "PatternPlot", "PatternMoves", "PatternRowWorking"})
        QVERIFY2(walked.contains(QLatin1StringView(name)),
                 qPrintable(QLatin1StringView(name) + u" is not in "_s + walked.join(u", "_s)));
    QVERIFY2(walked.indexOf(u"PatternSheet"_s) < walked.indexOf(u"PatternPlot"_s),
             qPrintable(walked.join(u", "_s)));

    // Back out of the sheet with Ctrl+Shift+Tab, to the control before it in the walk.
    const QString previous = walked.value(walked.indexOf(u"PatternSheet"_s) - 1);
    m_form->Sheet->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_form->Sheet, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), previous);

    // An edit under way is committed as Ctrl+Tab leaves the sheet.
    m_form->Sheet->setFocus(Qt::TabFocusReason);
    m_form->Sheet->setCurrentIndex(model()->index(1, int(Column::Tolerance)));
    QTest::keyClick(m_form->Sheet, Qt::Key_0);
    QVERIFY(m_form->Sheet->isAncestorOf(QApplication::focusWidget())); // the cell's editor
    QTest::keyClicks(QApplication::focusWidget(), u".4"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!m_form->Sheet->isAncestorOf(QApplication::focusWidget()) &&
            QApplication::focusWidget() != m_form->Sheet);
    QCOMPARE(model()->cellText(1, int(Column::Tolerance)), u"0.4"_s);

    // The plot: Down selects the next feature's row, End the last.
    m_form->Sheet->setCurrentIndex(model()->index(0, 0));
    m_form->Plot->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_form->Plot, Qt::Key_Down);
    QCOMPARE(m_form->Sheet->currentIndex().row(), 1);
    QTest::keyClick(m_form->Plot, Qt::Key_End);
    QCOMPARE(m_form->Sheet->currentIndex().row(), 3);
    QCOMPARE(QApplication::focusWidget(), m_form->Plot);
}

// No letter leads to two places: Alt+F opens the File menu (the fit is Alt+I); Bolt Circle and
// Datum at MMB have their letters and menu entries; within a menu each letter picks one entry;
// the dialogs' labels too.
void tst_PatternEveryday::mnemonicsOnce()
{
    QCOMPARE(mnemonicClashes(m_form.get()), QString());
    for (QAction *menu : m_form->menuBar()->actions())
        QCOMPARE(menuClashes(menu->menu()), QString());
    QVERIFY(mnemonic(m_form->BoltCircleButton->text()));
    QVERIFY(mnemonic(m_form->DatumShiftButton->text()));
    QVERIFY(mnemonic(m_form->ActionBoltCircle->text()));
    QVERIFY(mnemonic(m_form->ActionDatumShift->text()));
    QMenu *patternMenu = m_form->findChild<QMenu *>(u"PatternPatternMenu"_s);
    QVERIFY(patternMenu->actions().contains(m_form->ActionDatumShift));
    QVERIFY(patternMenu->actions().contains(m_form->ActionBoltCircle));

    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(m_form.get(), Qt::Key_I, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), m_form->FitMode);
    QTest::keyClick(m_form.get(), Qt::Key_F, Qt::AltModifier);
    QMenu *fileMenu = m_form->findChild<QMenu *>(u"PatternFileMenu"_s);
    QTRY_VERIFY(fileMenu->isVisible());
    fileMenu->hide();
    m_form->menuBar()->setActiveAction(nullptr);

    // The Datum at MMB entry opens its dialog.
    bool opened = false;
    whenModal<TDatumShiftDialog>(m_form.get(), [&opened](TDatumShiftDialog *d) {
        opened = true;
        d->reject();
    });
    m_form->ActionDatumShift->trigger();
    QVERIFY(opened);

    TBoltCircleDialog bolt(m_form.get());
    QCOMPARE(mnemonicClashes(&bolt), QString());
    TDatumShiftDialog datum(m_form.get());
    QCOMPARE(mnemonicClashes(&datum), QString());
}

// The Bolt Circle dialog's Tab order is the order of its form, top to bottom.
void tst_PatternEveryday::boltCircleTabOrder()
{
    TBoltCircleDialog dialog(m_form.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *form = dialog.findChild<QFormLayout *>();
    QVERIFY(form);
    QStringList laidOut;
    for (int row = 0; row < form->rowCount(); ++row)
        if (QLayoutItem *item = form->itemAt(row, QFormLayout::FieldRole); item && item->widget())
            laidOut << item->widget()->objectName();
    QVERIFY(laidOut.size() >= 12);
    dialog.Count->setFocus(Qt::TabFocusReason);
    QStringList walked;
    for (int i = 0; i < laidOut.size(); ++i) {
        QWidget *focus = dialog.focusWidget();
        // A spin box's or combo box's inner line edit stands for it.
        while (focus && !laidOut.contains(focus->objectName()) && focus->parentWidget() != &dialog)
            focus = focus->parentWidget();
        walked << (focus ? focus->objectName() : QString());
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(walked, laidOut);
}

// Columns as wide as their cells: a long ID, a size in plus/minus notation; a cell longer than
// reason shows its start; after a paste and after an open. The row headers show number and ID.
void tst_PatternEveryday::columnsFitTheirCells()
{
    const QString longId = u"FLANGE-HOLE-0012"_s;
    const QString notation = u"10.0000+0.0250-0.0100"_s;
    const QString huge = QString(200, u'W');
    m_form->Sheet->setCurrentIndex(model()->index(0, 0));
    m_form->pasteText(u"id\tsize_max\tpattern\n"_s + longId + u'\t' + notation + u'\t' + huge +
                      u'\n');
    const QFontMetrics metrics = m_form->Sheet->fontMetrics();
    const auto fits = [&](Column c, const QString &text) {
        return m_form->Sheet->columnWidth(int(c)) >= metrics.horizontalAdvance(text);
    };
    QVERIFY(fits(Column::Id, longId));
    QVERIFY(fits(Column::SizeMax, notation));
    const int capped = m_form->Sheet->columnWidth(int(Column::Pattern));
    QVERIFY2(capped < metrics.averageCharWidth() * 40, qPrintable(QString::number(capped)));
    // Headers stay readable: every column is as wide as its title.
    const QFontMetrics titles = m_form->Sheet->horizontalHeader()->fontMetrics();
    for (int c = 0; c < model()->columnCount(); ++c)
        QVERIFY2(m_form->Sheet->columnWidth(c) >= titles.horizontalAdvance(model()->columnTitle(c)),
                 qPrintable(model()->columnTitle(c)));
    // The row header is wide enough for its number and ID.
    const QString rowHeader = model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString();
    QCOMPARE(rowHeader, u"1  "_s + longId);
    QTRY_VERIFY2(m_form->Sheet->verticalHeader()->width() >=
                     m_form->Sheet->verticalHeader()->fontMetrics().horizontalAdvance(rowHeader),
                 qPrintable(rowHeader));

    // An opened file's cells size the columns afresh.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"long.csv"_s);
    const QString longerId = u"PLATE-A-MOUNTING-HOLE-7"_s;
    QVERIFY(writeFile(path, "id,tolerance,x,y,mx,my\n" + longerId.toUtf8() + ",0.1,0,0,0,0\n"));
    QVERIFY(m_form->openFile(path));
    QVERIFY(fits(Column::Id, longerId));
    QVERIFY(m_form->Sheet->columnWidth(int(Column::Pattern)) < capped);
}

QTEST_MAIN(tst_PatternEveryday)
#include "tst_pattern_everyday.moc"
