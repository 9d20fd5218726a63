// SPDX-License-Identifier: MIT
// The Pattern window in the program, offscreen: "From main window" with the main window's boxes,
// one window for the program's life reached from the main window's menu and by the files handed
// to the program, built when first wanted, and the question about unsaved rows when the program
// quits.
#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "app/OpenFiles.h"
#include "pattern/Columns.h"
#include "patternwin/model/PatternModel.h"
#include "patternwin/window/PatternUnit.h"
#include "support/PatternWindowTest.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using holvane::ResultField;
using holvane::pattern::Column;
using testsupport::whenModal;
using testsupport::writeFile;

class tst_PatternProgram : public testsupport::PatternWindowTest
{
    Q_OBJECT

private slots:
    void fromMainWindow_data();
    void fromMainWindow();
    void mainWindowReachesTheSameWindow();
    void builtWhenFirstWanted();
    void quitAsksOnceAboutUnsavedRows_data();
    void quitAsksOnceAboutUnsavedRows();
};

// "From main window" with the main window's worked example: the row gives its 0.0100.
void tst_PatternProgram::fromMainWindow_data()
{
    QTest::addColumn<QStringList>("boxes"); // the ten boxes in table order
    QTest::addColumn<bool>("diameter");
    QTest::addColumn<bool>("mmc");
    QTest::addColumn<QStringList>("cells"); // Modifier, Tolerance, X, Y, Measured X, Measured Y
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("note"); // in the Verdict tooltip; empty: none

    const QStringList example = {
        u"0.014"_s, u"0.2525+.01-.005"_s, u""_s,      u"1.000+-.005"_s, u""_s, u"2.000 +/- .005"_s,
        u""_s,      u"0.2515"_s,          u"1.003"_s, u"2.004"_s};
    QTest::newRow("the worked example")
        << example << true << false
        << QStringList{u"RFS"_s, u"0.014"_s, u"2"_s, u"1"_s, u"2.004"_s, u"1.003"_s} << u"0.0100"_s
        << u"0.0140"_s << u"PASS"_s << u""_s;
    QTest::newRow("the worked example at MMC")
        << example << true << true
        << QStringList{u"MMC"_s, u"0.014"_s, u"2"_s, u"1"_s, u"2.004"_s, u"1.003"_s} << u"0.0100"_s
        << u"0.0180"_s << u"PASS"_s << u""_s;
    QTest::newRow("radial mode doubles the tolerance")
        << example << false << false
        << QStringList{u"RFS"_s, u"0.028"_s, u"2"_s, u"1"_s, u"2.004"_s, u"1.003"_s} << u"0.0100"_s
        << u"0.0280"_s << u"PASS"_s << u""_s;
    QStringList shortCut = example;
    shortCut[3] = shortCut[5] = QString();
    shortCut[8] = u".003"_s;
    shortCut[9] = u".004"_s;
    QTest::newRow("short-cut method: deviations as measured")
        << shortCut << true << false
        << QStringList{u"RFS"_s, u"0.014"_s, u"0"_s, u"0"_s, u".004"_s, u".003"_s} << u"0.0100"_s
        << u"0.0140"_s << u"PASS"_s << u""_s;
    QStringList oversize = example;
    oversize[7] = u"0.27"_s;
    QTest::newRow("the sheet checks the size")
        << oversize << true << true
        << QStringList{u"MMC"_s, u"0.014"_s, u"2"_s, u"1"_s, u"2.004"_s, u"1.003"_s} << u"0.0100"_s
        << u"0.0290"_s << u"SIZE"_s
        << u"From the main window. The size 0.2700 is outside its limits 0.2475 to 0.2625: the "
           "sheet checks the size, the main window does not (main window: within tolerance). "
           "The bonus is clamped to the size tolerance: 0.0150 in the sheet, 0.0225 in the main "
           "window."_s;
}

void tst_PatternProgram::fromMainWindow()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, diameter);
    QFETCH(bool, mmc);
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(main, help, about, m_form.get());
    const QList<QLineEdit *> edits = {
        main.Tolerance, main.MaxHoleDia, main.MinHoleDia,    main.MaxYDim,    main.MinYDim,
        main.MaxXDim,   main.MinXDim,    main.ActualHoleDia, main.ActualYDim, main.ActualXDim};
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(boxes[i]);
    main.DiaCheckbox->setChecked(diameter);
    main.MMCCheckbox->setChecked(mmc);
    if (diameter && !mmc)
        QCOMPARE(main.HolvaneLabel->text(), u"0.0100"_s);

    QTest::mouseClick(m_form->FromMainButton, Qt::LeftButton);
    QCOMPARE(model()->rowCount(), 1);
    QStringList cells;
    for (const Column c :
         {Column::Modifier, Column::Tolerance, Column::X, Column::Y, Column::Mx, Column::My})
        cells << model()->cellText(0, int(c));
    QTEST(cells, "cells");
    QCOMPARE(model()->cellText(0, int(Column::SizeMax)), boxes[1]);
    QCOMPARE(model()->cellText(0, int(Column::Size)), boxes[7]);
    QFETCH(QString, position);
    QFETCH(QString, allowed);
    QCOMPARE(result(0, ResultField::Position), num(position));
    QCOMPARE(result(0, ResultField::Allowed), num(allowed));
    QTEST(result(0, ResultField::Verdict), "verdict");
    QFETCH(QString, note);
    // The row's working, then why it differs from the main window, if it does.
    const QString tooltip = resultRole(0, ResultField::Verdict, Qt::ToolTipRole).toString();
    QVERIFY2(tooltip.startsWith(u"Deviation X = measured - basic = "_s), qPrintable(tooltip));
    if (note.isEmpty())
        QVERIFY2(!tooltip.contains(u"main window"_s), qPrintable(tooltip));
    else
        QVERIFY2(tooltip.endsWith(u'\n' + num(note)), qPrintable(tooltip));
}

// One Pattern window for the program's life: closing hides it with its rows, the main window's
// Pattern... (Ctrl+T) shows it again, and pattern files handed to the program open in it.
void tst_PatternProgram::mainWindowReachesTheSameWindow()
{
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(main, help, about, m_form.get());
    pasteBoltCircle();
    m_form->close();
    QVERIFY(!m_form->isVisible());
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(m_form->isVisible());
    QCOMPARE(model()->rowCount(), 6);
    QCOMPARE(main.MenuPattern->text(), u"Pattern..."_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"holes.csv"_s);
    QVERIFY(writeFile(path, "x,y,mx,my,tolerance\n1,2,1,2,0.1\n"));
    m_form->hide();
    int asked = 0;
    whenModal<QMessageBox>(m_form.get(), [&asked](QMessageBox *box) {
        ++asked;
        box->button(QMessageBox::Discard)->click();
    });
    QVERIFY(holvane::open_file(main, path));
    QCOMPARE(asked, 1); // the pasted rows were not saved
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->filePath(), path);
    QCOMPARE(model()->rowCount(), 1);
    QCOMPARE(result(0, ResultField::Verdict), u"PASS"_s);
}

// The program builds the Pattern window when it is first wanted, not at start-up: then it is
// wired as one built at once (From Main Window, pattern files), and built only once.
void tst_PatternProgram::builtWhenFirstWanted()
{
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    int built = 0;
    std::unique_ptr<TPatternForm> later;
    holvane::connect_windows(main, help, about, [&built, &later] {
        ++built;
        later = std::make_unique<TPatternForm>();
        return later.get();
    });
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCOMPARE(built, 0);

    QTest::keyClick(&main, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(built, 1);
    QVERIFY(later->isVisible());
    QVERIFY(later->FromMainButton->isEnabled());
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(built, 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"holes.csv"_s);
    QVERIFY(writeFile(path, "x,y,mx,my,tolerance\n1,2,1,2,0.1\n"));
    QVERIFY(holvane::open_file(main, path));
    QCOMPARE(built, 1);
    QCOMPARE(later->filePath(), path);
    QCOMPARE(m_reports, QStringList());
}

// Quitting asks once about unsaved rows, however the main window is closed; Cancel keeps the
// program running, Discard ends it; with nothing unsaved nothing is asked.
void tst_PatternProgram::quitAsksOnceAboutUnsavedRows_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Quit") << u"menu"_s;
    QTest::newRow("Ctrl+Q") << u"keys"_s;
    QTest::newRow("Close") << u"button"_s;
    QTest::newRow("the title bar") << u"title bar"_s;
}

void tst_PatternProgram::quitAsksOnceAboutUnsavedRows()
{
    QFETCH(QString, how);
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(main, help, about, m_form.get());
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QSignalSpy closed(&main, &TMainForm::closed);
    const auto quit = [&] {
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        if (how == u"menu")
            main.MenuQuit->trigger();
        else if (how == u"keys")
            QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
        else if (how == u"button")
            main.CloseButton->click();
        else
            main.windowHandle()->close();
    };

    quit(); // nothing unsaved
    QCOMPARE(closed.size(), 1);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    pasteBoltCircle();
    m_form->hide();
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
        int asked = 0;
        whenModal<QMessageBox>(m_form.get(), [&asked, answer](QMessageBox *box) {
            ++asked;
            box->button(answer)->click();
        });
        quit();
        QCOMPARE(asked, 1);
        // Asked in the Pattern window, shown for the question.
        QVERIFY(m_form->isVisible());
        QCOMPARE(closed.size(), answer == QMessageBox::Cancel ? 1 : 2);
        QCOMPARE(main.isVisible(), answer == QMessageBox::Cancel);
    }
}

QTEST_MAIN(tst_PatternProgram)
#include "tst_pattern_program.moc"
