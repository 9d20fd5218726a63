// SPDX-License-Identifier: MIT
// The main window driven as a user drives it, offscreen: controls, worked examples typed key by
// key, the notation's emptied min box, Tab order, Clear, the commands, scaling and the error
// report of an overflowing box.

#include "tst_mainform_driver.h"

#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "compute/CalculateRun.h"
#include "support/GuiTest.h"
#include "text/NumberFormat.h"
#include "widgets/ErrorReport.h"
#include "widgets/ScaledLayout.h"
#include "widgets/Shapes.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>

using namespace driver;

class tst_MainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlFound_data();
    void everyControlFound();
    void designGeometry_data();
    void designGeometry();
    void startState();

    void workedExample_data();
    void workedExample();
    void notationEmptiesMinBoxForGood();
    void symbolsFollowCheckBoxes();
    void resultFontsAndColours();
    void mmcTextWrapsOntoTwoLines();

    void tabOrder();
    void focusAndEnterRecompute();
    void windowActivationDoesNotRecompute();
    void clear_data();
    void clear();

    void stayOnTopTwice();
    void menu();
    void helpAndAbout();
    void quitFromHelpWindow();
    void closeButtonEndsProgram();

    void scaling_data();
    void scaling();

    void overflowReportedOnce_data();
    void overflowReportedOnce();
    void nestedOverflowStopsOuterRun();
    void overflowMessageBoxDoesNotLoop();
    void overflowLeavesNoStaleResults();

    void pastedControlCharacters_data();
    void pastedControlCharacters();
    void boxLeftShowsItsStart();
    void destroyedWithAnEditedBox();

    void keysTypedStayInTheBox_data();
    void keysTypedStayInTheBox();
    void iconSetAfterFirstPaint();

private:
    QLineEdit *box(const char *name) const
    {
        return m_form->findChild<QLineEdit *>(QLatin1StringView(name));
    }
    // The ten boxes in the order of the design table.
    QList<QLineEdit *> boxes() const
    {
        return {m_form->Tolerance,  m_form->MaxHoleDia, m_form->MinHoleDia, m_form->MaxYDim,
                m_form->MinYDim,    m_form->MaxXDim,    m_form->MinXDim,    m_form->ActualHoleDia,
                m_form->ActualYDim, m_form->ActualXDim};
    }
    void setChecked(QCheckBox *checkBox, bool on)
    {
        if (checkBox->isChecked() != on)
            click(m_form.get(), checkBox);
        QCOMPARE(checkBox->isChecked(), on);
    }
    static QString style(const QObject *o) { return o->property("styleName").toString(); }
    // The labels as a run over empty boxes leaves them (not the design's "---").
    void verifyEmptyBoxResults()
    {
        QCOMPARE(m_form->MidDiaLabel->text(), u"(0.0000)"_qs);
        QCOMPARE(m_form->MidYLabel->text(), u"(0.0000)"_qs);
        QCOMPARE(m_form->MidXLabel->text(), u"(0.0000)"_qs);
        QCOMPARE(m_form->HolvaneLabel->text(), u"0.0000"_qs);
        QCOMPARE(style(m_form->HolvaneLabel), QString());
        QCOMPARE(m_form->TPMMCLabel->text(), u"---"_qs);
        QCOMPARE(m_form->BonusLabel->text(), u"---"_qs);
        QCOMPARE(m_form->Label6->text(), QString());
    }

    std::unique_ptr<TMainForm> m_form;
    QStringList m_reports;
    std::optional<testsupport::CapturedReports> m_capture;
};

void tst_MainForm::initTestCase()
{
    holvane::setup_application();
}

void tst_MainForm::init()
{
    m_reports.clear();
    m_capture.emplace(m_reports);
    m_form = std::make_unique<TMainForm>();
    MainForm = m_form.get();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void tst_MainForm::cleanup()
{
    MainForm = nullptr;
    m_form.reset();
    m_capture.reset();
}

void tst_MainForm::everyControlFound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    const char *const edits[] = {"Tolerance",  "MaxHoleDia", "MinHoleDia", "MaxYDim",
                                 "MinYDim",    "MaxXDim",    "MinXDim",    "ActualHoleDia",
                                 "ActualYDim", "ActualXDim"};
    for (const char *n : edits)
        QTest::newRow(n) << QString::fromLatin1(n) << u"QLineEdit"_qs;
    for (const char *n : {"DiaCheckbox", "MMCCheckbox"})
        QTest::newRow(n) << QString::fromLatin1(n) << u"QCheckBox"_qs;
    for (const char *n :
         {"MidDiaLabel", "MidYLabel", "MidXLabel", "HolvaneLabel", "BonusLabel", "TPMMCLabel",
          "Label6",      "Label1",    "Label2",    "Label3",       "Label4",     "Label5",
          "Label7",      "Label8",    "Label9",    "Label10",      "Label11",    "Label12",
          "Label13",     "Label14",   "Label15",   "Label16",      "Label17"})
        QTest::newRow(n) << QString::fromLatin1(n) << u"QLabel"_qs;
    for (const char *n : {"HelpButton", "ClearButton", "PrintButton", "CloseButton"})
        QTest::newRow(n) << QString::fromLatin1(n) << u"QPushButton"_qs;
    for (const char *n :
         {"Image1",  "Rectangle1", "Rectangle2", "Rectangle3", "DiaRectangle", "MMCRectangle",
          "Circle1", "Circle2",    "Circle3",    "Circle4",    "Circle5",      "Text1",
          "Line1",   "line100",    "Line2",      "Line3",      "Line4",        "Line5",
          "Line6",   "Line7",      "Line8",      "Line9",      "Line10",       "Line11",
          "Line12",  "Line13",     "Line14",     "Line15",     "Line16",       "Line17",
          "Path1",   "Path2",      "Path3",      "Path4",      "Path5",        "Path6"})
        QTest::newRow(n) << QString::fromLatin1(n) << u"TShape"_qs;
    QTest::newRow("ScaledLayout1") << u"ScaledLayout1"_qs << u"TScaledLayout"_qs;
    QTest::newRow("MenuItem1") << u"MenuItem1"_qs << u"QMenu"_qs;
    for (const char *n : {"MenuOpen", "MenuSave", "MenuReport", "MenuPattern", "MenuHelp",
                          "MenuAbout", "MenuOnTop", "MenuQuit"})
        QTest::newRow(n) << QString::fromLatin1(n) << u"QAction"_qs;
}

// Every named control is reachable from the form under its design name, exactly once.
void tst_MainForm::everyControlFound()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    const QList<QObject *> found = m_form->findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first()->inherits(className.toLatin1().constData()),
             found.first()->metaObject()->className());
}

void tst_MainForm::designGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("Tolerance") << u"Tolerance"_qs << QRect(451, 26, 60, 22);
    QTest::newRow("MaxHoleDia") << u"MaxHoleDia"_qs << QRect(50, 14, 85, 22);
    QTest::newRow("MinHoleDia") << u"MinHoleDia"_qs << QRect(50, 40, 60, 22);
    QTest::newRow("MaxYDim") << u"MaxYDim"_qs << QRect(30, 160, 85, 22);
    QTest::newRow("MinYDim") << u"MinYDim"_qs << QRect(30, 188, 60, 22);
    QTest::newRow("MaxXDim") << u"MaxXDim"_qs << QRect(106, 233, 85, 22);
    QTest::newRow("MinXDim") << u"MinXDim"_qs << QRect(106, 258, 60, 22);
    QTest::newRow("ActualHoleDia") << u"ActualHoleDia"_qs << QRect(308, 72, 60, 22);
    QTest::newRow("ActualYDim") << u"ActualYDim"_qs << QRect(122, 136, 60, 22);
    QTest::newRow("ActualXDim") << u"ActualXDim"_qs << QRect(279, 246, 60, 22);
    QTest::newRow("DiaCheckbox") << u"DiaCheckbox"_qs << QRect(412, 58, 81, 19);
    QTest::newRow("MMCCheckbox") << u"MMCCheckbox"_qs << QRect(412, 135, 127, 39);
    QTest::newRow("MidDiaLabel") << u"MidDiaLabel"_qs << QRect(136, 30, 87, 15);
    QTest::newRow("MidYLabel") << u"MidYLabel"_qs << QRect(96, 184, 85, 15);
    QTest::newRow("MidXLabel") << u"MidXLabel"_qs << QRect(106, 284, 99, 19);
    QTest::newRow("HolvaneLabel") << u"HolvaneLabel"_qs << QRect(416, 110, 120, 15);
    QTest::newRow("BonusLabel") << u"BonusLabel"_qs << QRect(481, 180, 62, 15);
    QTest::newRow("TPMMCLabel") << u"TPMMCLabel"_qs << QRect(416, 234, 89, 15);
    QTest::newRow("Label6") << u"Label6"_qs << QRect(354, 254, 195, 27);
    QTest::newRow("HelpButton") << u"HelpButton"_qs << QRect(521, 60, 23, 22);
    QTest::newRow("ClearButton") << u"ClearButton"_qs << QRect(258, 288, 80, 22);
    QTest::newRow("PrintButton") << u"PrintButton"_qs << QRect(361, 288, 80, 22);
    QTest::newRow("CloseButton") << u"CloseButton"_qs << QRect(464, 288, 80, 22);
    QTest::newRow("Rectangle1") << u"Rectangle1"_qs << QRect(58, 22, 321, 217);
    QTest::newRow("Rectangle2") << u"Rectangle2"_qs << QRect(381, 22, 162, 31);
    QTest::newRow("Circle1") << u"Circle1"_qs << QRect(144, 66, 155, 141);
    QTest::newRow("Circle2") << u"Circle2"_qs << QRect(193, 94, 95, 109);
    QTest::newRow("Line17") << u"Line17"_qs << QRect(390, 132, 153, 1);
}

// Positions and sizes on the design surface, in its own units.
void tst_MainForm::designGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    auto *w = m_form->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), m_form->Content);
    QCOMPARE(w->geometry(), rect);
}

// Before any input: the results of a run over empty boxes (not the design's "---"), the
// check boxes and symbols as designed, the focus in Tolerance.
void tst_MainForm::startState()
{
    QCOMPARE(m_form->windowTitle(), u"Holvane"_qs);
    QCOMPARE(m_form->centralWidget()->size(), QSize(564, 334));
    QCOMPARE(m_form->ScaledLayout1->pos(), QPoint(2, 2));

    verifyEmptyBoxResults();
    QCOMPARE(style(m_form->Label6), u"Label6Style1"_qs);
    QCOMPARE(style(m_form->ActualXDim), u"ActualXDimStyle1"_qs);
    for (QLineEdit *b : boxes())
        QVERIFY(b->text().isEmpty());

    QVERIFY(m_form->DiaCheckbox->isChecked());
    QVERIFY(!m_form->MMCCheckbox->isChecked());
    QVERIFY(m_form->DiaRectangle->isVisible());
    QVERIFY(!m_form->MMCRectangle->isVisible());
    QCOMPARE(m_form->DiaCheckbox->text(), u"\u00D8 Diameter"_qs);
    QCOMPARE(m_form->MMCCheckbox->text(), u"Apply Maximum Material Condition"_qs);
    QCOMPARE(focusedControl(m_form.get()), m_form->Tolerance);
    QVERIFY(!m_form->stayOnTop());
}

void tst_MainForm::workedExample_data()
{
    // A few whole runs typed through the window; every rule of the computation has its cases in
    // the computation's own test. Boxes in the order Tolerance, MaxHoleDia, MinHoleDia, MaxYDim,
    // MinYDim, MaxXDim, MinXDim, ActualHoleDia, ActualYDim, ActualXDim.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("diameter");
    QTest::addColumn<bool>("mmc");
    QTest::addColumn<QStringList>("mids");    // MidDia, MidY, MidX
    QTest::addColumn<QStringList>("holvane"); // text, style
    QTest::addColumn<QStringList>("tpmmc");   // text, style
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("maxStyles");  // MaxHoleDia, MaxYDim, MaxXDim
    QTest::addColumn<QStringList>("finalTexts"); // the boxes afterwards

    const QString red = u"Label2Style1"_qs;
    const QString blue = u"MaxHoleDiaStyle1"_qs;
    const QString redBox = u"MaxYDimStyle1"_qs;
    const QStringList plain{QString(), QString(), QString()};

    // The whole example with notation in all three max boxes: their min boxes are emptied.
    const QStringList full{u"0.014"_qs, u"0.2525+.01-.005"_qs,
                           {},          u"1.000+-.005"_qs,
                           {},          u"2.000 +/- .005"_qs,
                           {},          u"0.2515"_qs,
                           u"1.003"_qs, u"2.004"_qs};
    const QStringList fullMids{u"(0.2550)"_qs, u"(1.0000)"_qs, u"(2.0000)"_qs};
    // dx = 2 - 2.004, dy = 1 - 1.003: r = 0.005, d = 0.01; bonus 0.2515 - 0.2475 = 0.004.
    QTest::newRow("full MMC example, diameter mode")
        << full << true << true << fullMids << QStringList{u"0.0100"_qs, {}}
        << QStringList{u"0.0060"_qs, {}} << u"0.0040"_qs << QString()
        << QStringList{blue, blue, blue} << full;

    QStringList off = full;
    off[8] = u"1.006"_qs;
    off[9] = u"2.008"_qs;
    // r = 0.01, d = 0.02 > 0.014 (red); mmc 0.02 - 0.004 = 0.016 (red); radial 0.01 and 0.008.
    QTest::newRow("hole off its location, diameter mode")
        << off << true << true << fullMids << QStringList{u"0.0200"_qs, red}
        << QStringList{u"0.0160"_qs, red} << u"0.0040"_qs << QString()
        << QStringList{blue, blue, blue} << off;

    // Short-cut method: the actual boxes hold the deviations; no hole diameter, so no MMC.
    const QStringList shortcut{u"0.012"_qs, {}, {}, {}, {}, {}, {}, {}, u"0.003"_qs, u"0.004"_qs};
    const QStringList zeroMids{u"(0.0000)"_qs, u"(0.0000)"_qs, u"(0.0000)"_qs};
    QTest::newRow("short-cut method with MMC ticked")
        << shortcut << true << true << zeroMids << QStringList{u"0.0100"_qs, {}}
        << QStringList{u"---"_qs, {}} << u"---"_qs << QString() << plain << shortcut;

    const QStringList reversed{{}, u"0.250"_qs, u"0.260"_qs, {}, {}, {}, {}, u"0.2515"_qs, {}, {}};
    QTest::newRow("reversed hole-diameter pair")
        << reversed << true << true << zeroMids << QStringList{u"---"_qs, red}
        << QStringList{u"---"_qs, red} << u"-0.0085"_qs
        << u"Error: Min Dia is greater than Max Dia."_qs
        << QStringList{redBox, QString(), QString()} << reversed;
}

// Typed key by key into the real window; the results are read from the labels.
void tst_MainForm::workedExample()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, diameter);
    QFETCH(bool, mmc);
    QFETCH(QStringList, mids);
    QFETCH(QStringList, holvane);
    QFETCH(QStringList, tpmmc);
    QFETCH(QString, bonus);
    QFETCH(QString, message);
    QFETCH(QStringList, maxStyles);
    QFETCH(QStringList, finalTexts);

    setChecked(m_form->MMCCheckbox, mmc);
    setChecked(m_form->DiaCheckbox, diameter);
    const QList<QLineEdit *> all = boxes();
    for (int i = 0; i < all.size(); ++i) {
        if (!texts[i].isEmpty())
            typeInto(m_form.get(), all[i], texts[i]);
    }
    // Typing alone updates everything; Enter is never needed.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all[i]->text(), finalTexts[i]);
    QCOMPARE(m_form->MidDiaLabel->text(), mids[0]);
    QCOMPARE(m_form->MidYLabel->text(), mids[1]);
    QCOMPARE(m_form->MidXLabel->text(), mids[2]);
    QCOMPARE(m_form->HolvaneLabel->text(), holvane[0]);
    QCOMPARE(style(m_form->HolvaneLabel), holvane[1]);
    QCOMPARE(m_form->TPMMCLabel->text(), tpmmc[0]);
    QCOMPARE(style(m_form->TPMMCLabel), tpmmc[1]);
    QCOMPARE(m_form->BonusLabel->text(), bonus);
    QCOMPARE(m_form->Label6->text(), message);
    QCOMPARE(style(m_form->MaxHoleDia), maxStyles[0]);
    QCOMPARE(style(m_form->MaxYDim), maxStyles[1]);
    QCOMPARE(style(m_form->MaxXDim), maxStyles[2]);
    QCOMPARE(style(m_form->BonusLabel), QString());
    QVERIFY(m_reports.isEmpty());

    // Flipping the mode recomputes at once.
    click(m_form.get(), m_form->DiaCheckbox);
    QCOMPARE(m_form->DiaCheckbox->isChecked(), !diameter);
    QCOMPARE(m_form->DiaRectangle->isVisible(), !diameter);
}

// The notation empties its min box (which recomputes once more, nested) and the box stays
// empty: removing the notation does not bring the old text back.
void tst_MainForm::notationEmptiesMinBoxForGood()
{
    TMainForm *f = m_form.get();
    typeInto(f, f->MinHoleDia, u"0.25"_qs);
    typeInto(f, f->MaxHoleDia, u"0.2525"_qs);
    QCOMPARE(f->MinHoleDia->text(), u"0.25"_qs);
    QCOMPARE(style(f->MaxHoleDia), QString());
    QCOMPARE(f->MidDiaLabel->text(), u"(0.2512)"_qs); // 0.25 + 0.0025 / 2 = 0.25125, tie to even

    const quint64 before = f->calculateRuns();
    keys(u"+"_qs); // "0.2525+": the plus form, max = min = 0.2525
    QCOMPARE(f->MinHoleDia->text(), QString());
    QCOMPARE(style(f->MaxHoleDia), u"MaxHoleDiaStyle1"_qs);
    // One run for the keystroke and one nested run for the emptied min box.
    QCOMPARE(f->calculateRuns() - before, quint64(2));
    keys(u".01-.005"_qs);
    QCOMPARE(f->MidDiaLabel->text(), u"(0.2550)"_qs);
    QCOMPARE(f->MinHoleDia->text(), QString());

    retype(f, f->MaxHoleDia, u"0.26"_qs);
    QCOMPARE(style(f->MaxHoleDia), QString());
    QCOMPARE(f->MinHoleDia->text(), QString());
    QCOMPARE(f->MidDiaLabel->text(), u"(0.0000)"_qs); // the pair is no longer given
    QVERIFY(m_reports.isEmpty());
}

void tst_MainForm::symbolsFollowCheckBoxes()
{
    TMainForm *f = m_form.get();
    auto *circle4 = f->findChild<QWidget *>(u"Circle4"_qs);
    auto *text1 = f->findChild<QWidget *>(u"Text1"_qs);

    click(f, f->DiaCheckbox);
    QVERIFY(!f->DiaCheckbox->isChecked());
    QVERIFY(!f->DiaRectangle->isVisible());
    QVERIFY(!circle4->isVisible());
    click(f, f->DiaCheckbox);
    QVERIFY(f->DiaRectangle->isVisible());
    QVERIFY(circle4->isVisible());

    click(f, f->MMCCheckbox);
    QVERIFY(f->MMCCheckbox->isChecked());
    QVERIFY(f->MMCRectangle->isVisible());
    QVERIFY(text1->isVisible());
    // The wrapped text of the MMC box takes clicks too, on either line.
    click(f, f->MMCCheckbox, QPoint(f->MMCCheckbox->width() - 10, 30));
    QVERIFY(!f->MMCCheckbox->isChecked());
    QVERIFY(!f->MMCRectangle->isVisible());

    // Set by the program, the state change alone updates the symbol.
    f->MMCCheckbox->setChecked(true);
    QVERIFY(f->MMCRectangle->isVisible());
}

// The style names reach the screen: the sheet's colours, and the result labels' own sizes
// whatever look they have.
void tst_MainForm::resultFontsAndColours()
{
    TMainForm *f = m_form.get();
    const auto checkResultFonts = [f] {
        for (QLabel *l : {f->HolvaneLabel, f->TPMMCLabel}) {
            QCOMPARE(l->font().pixelSize(), 14);
            QVERIFY(l->font().bold());
        }
        QCOMPARE(f->BonusLabel->font().pixelSize(), 11);
        QVERIFY(!f->BonusLabel->font().bold());
    };
    checkResultFonts();
    QVERIFY(f->HolvaneLabel->palette().color(QPalette::WindowText) != QColor(Qt::red));

    typeInto(f, f->ActualXDim, u"1"_qs); // d = 2 > tolerance 0: red
    QCOMPARE(style(f->HolvaneLabel), u"Label2Style1"_qs);
    QCOMPARE(f->HolvaneLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
    checkResultFonts();

    typeInto(f, f->MaxYDim, u"1+.1"_qs);
    QCOMPARE(f->MaxYDim->palette().color(QPalette::Text), QColor(Qt::blue));
    retype(f, f->MaxYDim, u"1"_qs);
    typeInto(f, f->MinYDim, u"2"_qs);
    QCOMPARE(f->MaxYDim->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(f->Label6->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(!f->Label6->font().bold());
    auto *label1 = f->findChild<QLabel *>(u"Label1"_qs);
    QCOMPARE(label1->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(label1->font().bold());
    QCOMPARE(QApplication::font().family(), u"Liberation Sans"_qs);
    QCOMPARE(f->findChild<QLabel *>(u"Label4"_qs)->font().pixelSize(), 11);
}

// A plain check box would paint its text on one line and lose the end of it; this one keeps
// the text whole and paints it as two lines of ink inside its 127 x 39.
void tst_MainForm::mmcTextWrapsOntoTwoLines()
{
    QCheckBox *mmc = m_form->MMCCheckbox;
    QCOMPARE(mmc->size(), QSize(127, 39));
    QVERIFY(mmc->fontMetrics().horizontalAdvance(mmc->text()) > mmc->width());
    const QImage image = mmc->grab().toImage();
    const int textLeft = 20; // right of the indicator
    // Rows holding dark text pixels, grouped into bands separated by blank rows.
    int bands = 0;
    bool inBand = false;
    int rightmostInk = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = textLeft; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 100) {
                ink = true;
                rightmostInk = std::max(rightmostInk, x);
            }
        }
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    QCOMPARE(bands, 2);
    QVERIFY(rightmostInk < image.width() - 2); // nothing runs into the edge
}

// Tab from Tolerance visits the sixteen places in order; entering a box recomputes without
// changing any text; Tab from the last place comes back to Tolerance.
void tst_MainForm::tabOrder()
{
    TMainForm *f = m_form.get();
    typeInto(f, f->Tolerance, u"0.01"_qs);
    typeInto(f, f->ActualXDim, u"0.2"_qs);
    click(f, f->Tolerance);
    const QList<QWidget *> order{f->Tolerance,   f->MaxHoleDia,  f->MinHoleDia,  f->MaxYDim,
                                 f->MinYDim,     f->MaxXDim,     f->MinXDim,     f->ActualHoleDia,
                                 f->ActualYDim,  f->ActualXDim,  f->DiaCheckbox, f->MMCCheckbox,
                                 f->PrintButton, f->ClearButton, f->CloseButton, f->HelpButton};
    QCOMPARE(focusedControl(f), order[0]);
    for (int i = 1; i < order.size(); ++i) {
        const quint64 before = f->calculateRuns();
        key(Qt::Key_Tab);
        QCOMPARE(focusedControl(f), order[i]);
        const bool isBox = qobject_cast<QLineEdit *>(order[i]) != nullptr;
        QCOMPARE(f->calculateRuns() > before, isBox);
    }
    key(Qt::Key_Tab);
    QCOMPARE(focusedControl(f), order[0]);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusedControl(f), order.last());
    QCOMPARE(f->Tolerance->text(), u"0.01"_qs);
    QCOMPARE(f->ActualXDim->text(), u"0.2"_qs);
    QCOMPARE(f->HolvaneLabel->text(), u"0.4000"_qs);
}

void tst_MainForm::focusAndEnterRecompute()
{
    TMainForm *f = m_form.get();
    typeInto(f, f->ActualYDim, u"3"_qs);
    // Enter in the box runs the change event once more.
    quint64 before = f->calculateRuns();
    key(Qt::Key_Return);
    QCOMPARE(f->calculateRuns(), before + 1);
    // A click into another box recomputes, as does the program giving it the focus.
    before = f->calculateRuns();
    click(f, f->MaxXDim);
    QVERIFY(f->calculateRuns() > before);
    before = f->calculateRuns();
    f->MinXDim->setFocus();
    QVERIFY(f->calculateRuns() > before);
    // A click on a label or the drawing takes no focus and runs nothing.
    before = f->calculateRuns();
    click(f, f->findChild<QWidget *>(u"Circle1"_qs));
    QCOMPARE(f->calculateRuns(), before);
}

// Coming back to the window gives the focus back to its box; that is no request of the box and
// runs nothing (a message box closing would otherwise recompute and report again).
void tst_MainForm::windowActivationDoesNotRecompute()
{
    TMainForm *f = m_form.get();
    click(f, f->MaxYDim);
    QWidget other;
    other.setWindowTitle(u"other"_qs);
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    const quint64 before = f->calculateRuns();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(focusedControl(f), f->MaxYDim);
    QVERIFY(f->MaxYDim->hasFocus());
    QCOMPARE(f->calculateRuns(), before);
}

void tst_MainForm::clear_data()
{
    QTest::addColumn<bool>("withEntries");
    QTest::newRow("after entries") << true;
    QTest::newRow("on a window whose boxes are all empty") << false;
}

// Clear empties every box, recomputing as it goes; the check boxes, the symbols and the
// focus stay as they were.
void tst_MainForm::clear()
{
    QFETCH(bool, withEntries);
    TMainForm *f = m_form.get();
    click(f, f->MMCCheckbox);
    click(f, f->DiaCheckbox);
    if (withEntries) {
        const QStringList texts{u"0.014"_qs, u"0.26"_qs,  u"0.25"_qs,   u"1.005"_qs, u"0.995"_qs,
                                u"2.005"_qs, u"1.995"_qs, u"0.2515"_qs, u"1.003"_qs, u"2.004"_qs};
        const QList<QLineEdit *> all = boxes();
        for (int i = 0; i < all.size(); ++i)
            typeInto(f, all[i], texts[i]);
        retype(f, f->MinHoleDia, u"9"_qs); // a reversed pair: message and red box
        QVERIFY(!f->Label6->text().isEmpty());
    }
    click(f, f->ActualYDim);
    const quint64 before = f->calculateRuns();
    click(f, f->ClearButton);

    for (QLineEdit *b : boxes())
        QVERIFY(b->text().isEmpty());
    verifyEmptyBoxResults();
    QCOMPARE(style(f->MaxHoleDia), QString());
    QVERIFY(f->MMCCheckbox->isChecked());
    QVERIFY(!f->DiaCheckbox->isChecked());
    QVERIFY(f->MMCRectangle->isVisible());
    QVERIFY(!f->DiaRectangle->isVisible());
    // One run per box that held text; none at all when every box was empty.
    QCOMPARE(f->calculateRuns() - before, withEntries ? quint64(10) : quint64(0));
    QCOMPARE(QApplication::focusWidget(), f->ScaledLayout1);
    QCOMPARE(focusedControl(f), f->ClearButton);
}

void tst_MainForm::stayOnTopTwice()
{
    TMainForm *f = m_form.get();
    const auto onTop = [f] {
        return f->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    QVERIFY(!onTop());
    QVERIFY(!f->MenuOnTop->isChecked());
    WId id = f->winId();

    f->MenuOnTop->trigger();
    QVERIFY(f->stayOnTop());
    QVERIFY(f->MenuOnTop->isChecked());
    QVERIFY(onTop());
    QVERIFY(f->isVisible());

    f->MenuOnTop->trigger();
    QVERIFY(!f->stayOnTop());
    QVERIFY(!f->MenuOnTop->isChecked());
    QVERIFY(!onTop());
    // The same native window all along: the hint is changed, not the window re-created.
    QCOMPARE(f->winId(), id);
    QVERIFY(f->isVisible());
}

void tst_MainForm::menu()
{
    TMainForm *f = m_form.get();
    const QList<QAction *> menus = f->menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.first()->text(), u"&System"_qs); // shown as "System", the S underlined
    QStringList texts;
    for (QAction *a : f->MenuItem1->actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{u"Open"_qs, u"Open Recent"_qs, u"Save"_qs, u"Report..."_qs,
                                 u"Pattern..."_qs, u"Help"_qs, u"About"_qs, u"Stay On Top"_qs,
                                 u"Quit"_qs}));
    QCOMPARE(f->MenuOpen->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(f->MenuSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(f->MenuReport->objectName(), u"MenuReport"_qs);
    QCOMPARE(f->MenuReport->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(f->MenuPattern->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    QCOMPARE(f->MenuQuit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(f->MenuQuit->shortcutContext(), Qt::ApplicationShortcut);
    QVERIFY(f->MenuOnTop->isCheckable());
    QVERIFY(f->MenuHelp->shortcut().isEmpty());
    QCOMPARE(f->HelpButton->toolTip(), u"Help"_qs);

    // The menu opens from the keyboard: F10, and Alt with the underlined letter.
    for (const QKeyCombination opener :
         {QKeyCombination(Qt::Key_F10), QKeyCombination(Qt::AltModifier, Qt::Key_S)}) {
        QTest::keyClick(f, opener.key(), opener.keyboardModifiers());
        QTRY_VERIFY(f->MenuItem1->isVisible());
        f->MenuItem1->hide();
        f->menuBar()->setActiveAction(nullptr);
        QTRY_VERIFY(!f->MenuItem1->isVisible());
    }
}

void tst_MainForm::helpAndAbout()
{
    TMainForm *f = m_form.get();
    // Constructed alone, the window has no help window or About box to show: nothing happens.
    f->HelpButtonClick();
    f->MenuAboutClick();

    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(*f, help, about);

    click(f, f->HelpButton);
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QVERIFY(help.isVisible());
    // Shown without blocking: the main window still takes input.
    QVERIFY(!QApplication::activeModalWidget());
    help.hide();
    f->MenuHelp->trigger();
    QVERIFY(help.isVisible());

    // About is modal: while it is open nothing else takes input.
    bool wasModal = false;
    QTimer::singleShot(0, &about, [&] {
        wasModal = QApplication::activeModalWidget() == &about;
        about.close();
    });
    f->MenuAbout->trigger();
    QVERIFY(wasModal);
    QVERIFY(!about.isVisible());
}

// Ctrl+Q ends the program from the help window too: the main window closes.
void tst_MainForm::quitFromHelpWindow()
{
    TMainForm *f = m_form.get();
    THelpForm help;
    TAboutBox about;
    holvane::connect_windows(*f, help, about);
    f->HelpButtonClick();
    QVERIFY(QTest::qWaitForWindowActive(&help));

    QSignalSpy closed(f, &TMainForm::closed);
    QTest::keyClick(&help, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!f->isVisible());
}

void tst_MainForm::closeButtonEndsProgram()
{
    TMainForm *f = m_form.get();
    QSignalSpy closed(f, &TMainForm::closed);
    click(f, f->CloseButton);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!f->isVisible());
}

void tst_MainForm::scaling_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("expectedClient");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::newRow("short and wide")
        << QSize(1128, 500) << QSize(1128, 500) << 854.7400512695312f << 500.f;
    QTest::newRow("tall") << QSize(1200, 800) << QSize(1200, 800) << 1200.f << 701.9677734375f;
    QTest::newRow("dragged below the minimum")
        << QSize(400, 200) << QSize(564, 334) << 564.f << 329.92486572265625f;
}

void tst_MainForm::scaling()
{
    QFETCH(QSize, client);
    QFETCH(QSize, expectedClient);
    QFETCH(float, width);
    QFETCH(float, height);
    TMainForm *f = m_form.get();
    TScaledLayout *layout = f->ScaledLayout1;
    QCOMPARE(layout->property("OriginalWidth").toFloat(), 559.f);
    QCOMPARE(layout->property("OriginalHeight").toFloat(), 327.f);
    QCOMPARE(layout->property("Width").toFloat(), 564.f);
    QCOMPARE(layout->property("Height").toFloat(), 329.92486572265625f);

    const QSize extra = f->size() - f->centralWidget()->size();
    f->resize(client + extra);
    QTRY_COMPARE(f->centralWidget()->size(), expectedClient);
    QCOMPARE(layout->property("Width").toFloat(), width);
    QCOMPARE(layout->property("Height").toFloat(), height);
    QCOMPARE(layout->pos(), QPoint(2, 2));
    // Clicks land on the scaled controls.
    typeInto(f, f->ActualYDim, u"0.5"_qs);
    QCOMPARE(f->ActualYDim->text(), u"0.5"_qs);
    QCOMPARE(f->HolvaneLabel->text(), u"1.0000"_qs);
}

void tst_MainForm::overflowReportedOnce_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("text");
    QTest::newRow("tolerance beyond the double range") << u"Tolerance"_qs << u"1E999"_qs;
    QTest::newRow("actual value beyond the range") << u"ActualXDim"_qs << u"1E300*1E9"_qs;
    QTest::newRow("a limit computed beyond the range") << u"MaxYDim"_qs << u"1E307+1.79E308"_qs;
}

// An overflowing box: one report for the keystroke that caused it, reported from the event
// loop, none while the handler runs; the program goes on and recovers when the box is fixed.
void tst_MainForm::overflowReportedOnce()
{
    QFETCH(QString, boxName);
    QFETCH(QString, text);
    TMainForm *f = m_form.get();
    QLineEdit *b = f->findChild<QLineEdit *>(boxName);
    typeInto(f, b, text.chopped(1));
    QCoreApplication::processEvents();
    QVERIFY(m_reports.isEmpty());

    keys(text.right(1));
    QVERIFY(m_reports.isEmpty()); // not inside the handler
    QTRY_COMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.first(), u"Floating point overflow"_qs);
    QTest::qWait(50);
    QCOMPARE(m_reports.size(), 1);

    // Clear runs the computation once per box; the runs before the box is emptied overflow
    // again, and the whole command still makes one report.
    typeInto(f, f->ActualYDim, u"0.003"_qs);
    m_reports.clear();
    QCoreApplication::processEvents();
    m_reports.clear();
    click(f, f->ClearButton);
    QTRY_COMPARE(m_reports.size(), 1);
    QTest::qWait(50);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(b->text(), QString());
    QCOMPARE(f->HolvaneLabel->text(), u"0.0000"_qs);

    // The program goes on.
    typeInto(f, f->ActualXDim, u"0.004"_qs);
    typeInto(f, f->ActualYDim, u"0.003"_qs);
    QCOMPARE(f->HolvaneLabel->text(), u"0.0100"_qs);
    QTest::qWait(20);
    QCOMPARE(m_reports.size(), 1);
}

// A run started by the emptying of a min box fails: the outer run takes the failure over and
// stops there, nothing escapes into Qt, and the keystroke makes one report.
void tst_MainForm::nestedOverflowStopsOuterRun()
{
    TMainForm *f = m_form.get();
    typeInto(f, f->MinHoleDia, u"0.25"_qs);
    typeInto(f, f->MaxHoleDia, u"0.26"_qs);
    // Every run now fails at the X pair, after the hole-diameter pair.
    f->MaxXDim->setText(u"1E307+1.79E308"_qs);
    QTRY_COMPARE(m_reports.size(), 1);
    m_reports.clear();
    f->MidDiaLabel->setText(u"untouched"_qs);

    click(f, f->MaxHoleDia); // already focused: no run
    const quint64 before = f->calculateRuns();
    keys(u"+"_qs); // "0.26+": the outer run empties MinHoleDia, which runs once more, nested
    QCOMPARE(f->calculateRuns() - before, quint64(2));
    QCOMPARE(f->MinHoleDia->text(), QString());
    QCOMPARE(f->MaxHoleDia->text(), u"0.26+"_qs);
    // The nested run got past the hole-diameter pair before failing at X; the outer run stopped
    // right after reading the pair, before its own write of MidDiaLabel, and so left the
    // nested run's text.
    QCOMPARE(f->MidDiaLabel->text(), u"(0.2600)"_qs);
    QCOMPARE(style(f->MaxHoleDia), u"MaxHoleDiaStyle1"_qs);
    QVERIFY(m_reports.isEmpty());
    QTRY_COMPARE(m_reports.size(), 1);
    QTest::qWait(50);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.first(), u"Floating point overflow"_qs);
}

// With the real reporter: one modal message box with the error's text; closing it gives the
// focus back to the box without running anything, so no second box follows.
void tst_MainForm::overflowMessageBoxDoesNotLoop()
{
    holvane::setErrorReporter({}); // the default: a message box posted to the event loop
    TMainForm *f = m_form.get();
    QStringList shown;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->accept();
        }
    });
    closer.start();

    typeInto(f, f->Tolerance, u"1E99"_qs);
    keys(u"9"_qs);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.first(), u"Floating point overflow"_qs);
    const quint64 afterBox = f->calculateRuns();
    QTest::qWait(300);
    QCOMPARE(shown.size(), 1);
    // The focus comes back to the box with the window, and nothing runs for it.
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(focusedControl(f), f->Tolerance);
    QTest::qWait(50);
    QCOMPARE(f->calculateRuns(), afterBox);
    QCOMPARE(shown.size(), 1);

    // Fixing the box brings the results back.
    key(Qt::Key_Backspace);
    QCOMPARE(f->Tolerance->text(), u"1E99"_qs);
    QCOMPARE(f->HolvaneLabel->text(), u"0.0000"_qs);
    QTest::qWait(100);
    QCOMPARE(shown.size(), 1);
}

// A run that stops on the overflow shows "---" for its results, not the previous run's values;
// Clear over the overflowing box then makes one report for the whole command.
void tst_MainForm::overflowLeavesNoStaleResults()
{
    TMainForm *f = m_form.get();
    setChecked(f->MMCCheckbox, true);
    const QStringList full{u"0.014"_qs, u"0.2525+.01-.005"_qs,
                           {},          u"1.000+-.005"_qs,
                           {},          u"2.000 +/- .005"_qs,
                           {},          u"0.2515"_qs,
                           u"1.003"_qs, u"2.004"_qs};
    const QList<QLineEdit *> all = boxes();
    for (int i = 0; i < all.size(); ++i) {
        if (!full[i].isEmpty())
            typeInto(f, all[i], full[i]);
    }
    QCOMPARE(f->TPMMCLabel->text(), u"0.0060"_qs);

    typeInto(f, f->ActualYDim, u"E999"_qs);
    QCOMPARE(f->HolvaneLabel->text(), u"---"_qs);
    QCOMPARE(style(f->HolvaneLabel), u"Label2Style1"_qs);
    QCOMPARE(f->TPMMCLabel->text(), u"---"_qs);
    QCOMPARE(style(f->TPMMCLabel), u"Label2Style1"_qs);
    QCOMPARE(f->BonusLabel->text(), u"---"_qs);
    QTRY_COMPARE(m_reports.size(), 1);

    m_reports.clear();
    click(f, f->ClearButton);
    QTRY_COMPARE(m_reports.size(), 1);
    QTest::qWait(50);
    QCOMPARE(m_reports.size(), 1);
    verifyEmptyBoxResults();
}

void tst_MainForm::pastedControlCharacters_data()
{
    QTest::addColumn<QString>("before"); // the box's text, the cursor at its end
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("a line feed after the number") << QString() << u"0.020\n"_qs << u"0.020"_qs;
    QTest::newRow("CR LF after the number") << QString() << u"0.020\r\n"_qs << u"0.020"_qs;
    QTest::newRow("a spreadsheet row: its first cell")
        << QString() << u"0.020\t0.5\t7\n"_qs << u"0.020"_qs;
    QTest::newRow("other control characters are dropped")
        << QString() << u"0.0\u000120\u007f"_qs << u"0.020"_qs;
    QTest::newRow("pasted after typed text") << u"0."_qs << u"020\n3"_qs << u"0.020"_qs;
}

// Whatever is pasted, a box holds no control character, and what it shows is what it reads:
// 0.020 in Actual X against a tolerance of 0.014 is out of tolerance (0.0400, red).
void tst_MainForm::pastedControlCharacters()
{
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    TMainForm *f = m_form.get();
    typeInto(f, f->Tolerance, u"0.014"_qs);
    typeInto(f, f->ActualXDim, before);
    QGuiApplication::clipboard()->setText(pasted);
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f->ActualXDim->text(), after);
    QCOMPARE(f->HolvaneLabel->text(), u"0.0400"_qs);
    QCOMPARE(style(f->HolvaneLabel), u"Label2Style1"_qs);

    // A text set by the program (as Open does) is kept to the same rule.
    f->MaxXDim->setText(u"2.005\n[Other]"_qs);
    QCOMPARE(f->MaxXDim->text(), u"2.005"_qs);
}

// A box scrolled to its end while typing shows its text from the first character once left.
void tst_MainForm::boxLeftShowsItsStart()
{
    TMainForm *f = m_form.get();
    typeInto(f, f->MaxHoleDia, u"0.2525+.01-.005"_qs);
    QCOMPARE(f->MaxHoleDia->cursorPosition(), 15);
    click(f, f->ActualHoleDia);
    QCOMPARE(f->MaxHoleDia->cursorPosition(), 0);
}

// Destroying the window while a box has the focus and an unfinished edit: the box's last
// editingFinished must not reach the half-destroyed window (the sanitizer build catches that).
void tst_MainForm::destroyedWithAnEditedBox()
{
    typeInto(m_form.get(), m_form->ActualYDim, u"1E999"_qs);
    QTRY_COMPARE(m_reports.size(), 1);
    MainForm = nullptr;
    m_form.reset();
    QTest::qWait(20);
    QCOMPARE(m_reports.size(), 1);
}

// A key that an edit box takes itself never reaches a shortcut of the window, also when the
// window has one on it; a key the box does not take still does.
void tst_MainForm::keysTypedStayInTheBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");  // the key event's text
    QTest::addColumn<QString>("typed"); // the box's text after "1.5" and the key
    QTest::addColumn<bool>("shortcutFires");

    const int none = Qt::NoModifier;
    QTest::newRow("digit") << int(Qt::Key_7) << none << u"7"_qs << u"1.57"_qs << false;
    QTest::newRow("capital E") << int(Qt::Key_E) << int(Qt::ShiftModifier) << u"E"_qs << u"1.5E"_qs
                               << false;
    QTest::newRow("keypad digit") << int(Qt::Key_5) << int(Qt::KeypadModifier) << u"5"_qs
                                  << u"1.55"_qs << false;
    QTest::newRow("space") << int(Qt::Key_Space) << none << u" "_qs << u"1.5 "_qs << false;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << QString() << u"1."_qs << false;
    QTest::newRow("shift backspace")
        << int(Qt::Key_Backspace) << int(Qt::ShiftModifier) << QString() << u"1."_qs << false;
    QTest::newRow("delete at the end")
        << int(Qt::Key_Delete) << none << QString() << u"1.5"_qs << false;
    QTest::newRow("ctrl digit") << int(Qt::Key_7) << int(Qt::ControlModifier) << u"7"_qs
                                << u"1.5"_qs << true;
    QTest::newRow("alt digit") << int(Qt::Key_7) << int(Qt::AltModifier) << u"7"_qs << u"1.5"_qs
                               << true;
    QTest::newRow("function key") << int(Qt::Key_F5) << none << QString() << u"1.5"_qs << true;
}

void tst_MainForm::keysTypedStayInTheBox()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(bool, shortcutFires);
    const auto pressed = QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key));
    auto *shortcut = new QShortcut(QKeySequence(pressed), m_form.get());
    QSignalSpy fired(shortcut, &QShortcut::activated);

    typeInto(m_form.get(), m_form->ActualYDim, u"1.5"_qs);
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_form->ActualYDim->text(), typed);
    QCOMPARE(fired.size(), shortcutFires ? 1 : 0);
    QCOMPARE(
        m_form->HolvaneLabel->text(),
        holvane::calculate_outputs(m_form->current_inputs(), holvane::decimal_point()).holvaneText);
    delete shortcut;
}

// The window icon is read once the main window has painted, and then has all its sizes.
void tst_MainForm::iconSetAfterFirstPaint()
{
    QApplication::setWindowIcon(QIcon());
    TMainForm form;
    int paintsBefore = -1;
    struct PaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    form.installEventFilter(&counter);
    holvane::after_first_paint(form, [&] {
        paintsBefore = counter.paints;
        holvane::set_application_icon();
    });
    QCoreApplication::processEvents();
    QVERIFY(QApplication::windowIcon().isNull());
    QCOMPARE(paintsBefore, -1);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(paintsBefore >= 1);
    QCOMPARE(QApplication::windowIcon().availableSizes().size(), 6);
    QCOMPARE(form.windowIcon().availableSizes(), QApplication::windowIcon().availableSizes());
}

QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
