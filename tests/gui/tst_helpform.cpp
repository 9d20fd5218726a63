// SPDX-License-Identifier: MIT
#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "patternwin/views/SheetView.h"
#include "patternwin/window/PatternUnit.h"
#include "widgets/FittedPicture.h"
#include "widgets/ScaledLayout.h"
#include "windows/AboutUnit.h"
#include "windows/HelpFormUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString textOf(const THelpForm &form, const char *name)
{
    auto *label = form.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

int visibleHelpWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == u"Holvane Help")
            ++count;
    }
    return count;
}

} // namespace

class TestHelpForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void strip_data();
    void strip();
    void pageTextsAfterFormCreate_data();
    void pageTextsAfterFormCreate();
    void lineStructureOfTheLongTexts();
    void pageHoldsItsItemsAndPictures();

    void scrollsByScrollBarAndWheel();
    void helpAgainRaisesTheSameWindowAtItsScrollPosition();
    void neverKeepsTheProgramRunning();
    void resizeRuleWidensItTheFirstTime();
    void resizeRuleFollowsTheWindow_data();
    void resizeRuleFollowsTheWindow();

    void topicsBesideThePage_data();
    void topicsBesideThePage();
    void opensCentredOnItsScreen();
    void f1OpensTheHelpWhereTheUserIs();
    void builtWhenFirstWanted();
};

void TestHelpForm::initTestCase()
{
    holvane::setup_application();
}

void TestHelpForm::strip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no carriage return") << "Save/Load"
                                        << "Save/Load";
    QTest::newRow("blank line between two words keeps both line feeds") << "one\r\n\r\ntwo"
                                                                        << "one\n\ntwo";
    QTest::newRow("ends with a line break") << "end\r\n"
                                            << "end\n";
    QTest::newRow("lone carriage returns, adjacent ones too") << "a\r\rb\r"
                                                              << "ab";
    QTest::newRow("only carriage returns") << "\r\r\r"
                                           << "";
    QTest::newRow("line feeds alone stay") << "a\nb\n"
                                           << "a\nb\n";
    QTest::newRow("empty text") << ""
                                << "";
}

void TestHelpForm::strip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QLabel label(text);
    ::strip(label);
    QCOMPARE(label.text(), expected);
}

void TestHelpForm::pageTextsAfterFormCreate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("title") << "Label1"
                           << "Holvane Help";
    QTest::newRow("red results")
        << "Label5"
        << "When Holvane calculated result is in RED, the value is out of tolerance.";
    QTest::newRow("MMC heading") << "Label8"
                                 << "Maximum Material Condition - MMC";
    QTest::newRow("short-cut heading") << "Label4"
                                       << "Short-Cut Method";
    QTest::newRow("plus/minus heading") << "Label11"
                                        << "Plus and Minus Dimensions";
    QTest::newRow("printing heading") << "Label10"
                                      << "Printing";
    QTest::newRow("printing text")
        << "Label13"
        << "The Print button will print a picture of the form as shown on the screen.\n";
    QTest::newRow("save/load heading") << "Label14"
                                       << "Save/Load";
    QTest::newRow("save/load text")
        << "Label15"
        << "On the System Menu there are choices to Save or Load the current data from a file. "
           "Files have the \".hvfile\" extension.\n";
    QTest::newRow("stay-on-top heading") << "Label16"
                                         << "Stay On Top";
    QTest::newRow("stay-on-top text")
        << "Label17"
        << "You can make the Holvane program stay on top of all other windows by going to the "
           "System menu and choosing \"Stay On Top\"";
}

void TestHelpForm::pageTextsAfterFormCreate()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    THelpForm form;
    QCOMPARE(textOf(form, name.toLatin1().constData()), expected);
}

void TestHelpForm::lineStructureOfTheLongTexts()
{
    THelpForm form;
    // FormCreate leaves no carriage return anywhere on the page.
    for (const QLabel *label : form.findChildren<QLabel *>())
        QVERIFY2(!label->text().contains(u'\r'), qPrintable(label->objectName()));

    // Label2: opening sentence, blank line, five numbered steps, blank line, closing line.
    const QStringList steps = textOf(form, "Label2").split(u'\n');
    QCOMPARE(steps.size(), 9);
    QVERIFY(steps[1].isEmpty());
    for (int i = 0; i < 5; ++i)
        QVERIFY2(steps[2 + i].startsWith(QString::number(i + 1) + u'.'), qPrintable(steps[2 + i]));
    QVERIFY(steps[7].isEmpty());
    QVERIFY(steps[8].contains(QStringLiteral("Enter")));

    // Label6: a blank line precedes "Radial or Diameter Holvane.", which is a line of its own.
    const QStringList mmc = textOf(form, "Label6").split(u'\n');
    const qsizetype radial = mmc.indexOf(QStringLiteral("Radial or Diameter Holvane."));
    QVERIFY(radial >= 2);
    QVERIFY(mmc[radial - 1].isEmpty());
    QVERIFY(radial + 1 < mmc.size());

    // Label12: four parts, each on a line of its own, the example third.
    const QStringList plusMinus = textOf(form, "Label12").split(u'\n');
    QCOMPARE(plusMinus.size(), 4);
    QCOMPARE(plusMinus[2], QStringLiteral("You can also have 0.2525+.01-.005"));
}

void TestHelpForm::pageHoldsItsItemsAndPictures()
{
    THelpForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Holvane Help"));
    QCOMPARE(form.size(), QSize(554, 351));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(form.findChild<TScaledLayout *>(QStringLiteral("ScaledLayout1")));
    auto *box = form.findChild<QScrollArea *>(QStringLiteral("FramedVertScrollBox1"));
    QVERIFY(box);
    QCOMPARE(box->geometry(), QRect(9, 6, 529, 329));
    // The scroll range is the content's extent: the last text ends 1615 units down.
    QCOMPARE(box->widget()->height(), 1615);
    auto *last = form.findChild<QLabel *>(QStringLiteral("Label17"));
    QCOMPARE(last->geometry().bottom() + 1, 1615);

    const char *names[] = {"Label1",  "Label7",  "Label2", "Image1",  "Label5",  "Label8",
                           "Label9",  "Line1",   "Label4", "Label3",  "Image4",  "Label6",
                           "Label11", "Label12", "Image2", "Label10", "Label13", "Label14",
                           "Label15", "Label16", "Label17"};
    for (const char *name : names) {
        auto *item = box->widget()->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(item, name);
        // Every item lies within the content's width, none reaches under the scroll bar.
        QVERIFY2(item->geometry().right() < box->viewport()->width() - 10, name);
    }

    // The pictures of the main window: two scaled into their boxes, the corner one drawn at
    // its own pixel size. They are decoded on the first showing.
    form.show();
    const struct
    {
        const char *name;
        QSize pixels;
        bool scaled;
    } pictures[] = {
        {"Image1", {560, 325}, true}, {"Image4", {560, 325}, true}, {"Image2", {172, 90}, false}};
    for (const auto &picture : pictures) {
        auto *label = form.findChild<QLabel *>(QLatin1String(picture.name));
        QVERIFY2(label, picture.name);
        const QPixmap pixmap = label->pixmap();
        QVERIFY2(!pixmap.isNull(), picture.name);
        QCOMPARE(pixmap.size(), picture.pixels);
        QVERIFY(!label->hasScaledContents());
        auto *fitted = qobject_cast<TFittedPicture *>(label);
        QCOMPARE(fitted != nullptr, picture.scaled);
        if (fitted) {
            // As large as fits the box, in the picture's own proportions: 481 wide, 279 high.
            const QRectF drawn = fitted->pictureRect();
            QCOMPARE(drawn.topLeft(), QPointF(0, 0));
            QVERIFY(drawn.width() <= label->width() && drawn.height() <= label->height());
            QVERIFY(qFuzzyCompare(drawn.width() / drawn.height(), 560.0 / 325.0));
            QVERIFY(drawn.width() == label->width() || drawn.height() == label->height());
        }
    }
}

void TestHelpForm::scrollsByScrollBarAndWheel()
{
    THelpForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QScrollBar *bar = form.FramedVertScrollBox1->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    QVERIFY(bar->maximum() > 1615 - 343);

    // A wheel turn down over the page.
    QWidget *viewport = form.FramedVertScrollBox1->viewport();
    const QPointF at(100, 100);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QVERIFY(bar->value() > 0);

    // Dragging the bar to its end shows the last text.
    bar->setValue(bar->maximum());
    auto *last = form.findChild<QLabel *>(QStringLiteral("Label17"));
    QVERIFY(last->visibleRegion().boundingRect().height() > 0);
}

void TestHelpForm::helpAgainRaisesTheSameWindowAtItsScrollPosition()
{
    QPointer<THelpForm> form = new THelpForm;
    form->showHelp();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QScrollBar *bar = form->FramedVertScrollBox1->verticalScrollBar();
    bar->setValue(700);

    // Help again while open: still one window, same place on the page.
    form->showHelp();
    QCOMPARE(visibleHelpWindows(), 1);
    QCOMPARE(bar->value(), 700);

    // Closing only hides it; the next Help shows the same window where it was.
    QVERIFY(form->close());
    QVERIFY(form);
    QVERIFY(!form->isVisible());
    QCOMPARE(visibleHelpWindows(), 0);
    form->showHelp();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(visibleHelpWindows(), 1);
    QCOMPARE(form->FramedVertScrollBox1->verticalScrollBar()->value(), 700);
    delete form;
}

void TestHelpForm::neverKeepsTheProgramRunning()
{
    // The program's event loop with a stand-in main window and the help window open: closing
    // the main window must end the loop although the help window is still shown.
    QWidget mainWindow;
    mainWindow.resize(200, 100);
    mainWindow.show();
    THelpForm form;
    form.showHelp();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(QApplication::quitOnLastWindowClosed());

    QTimer::singleShot(0, &mainWindow, [&mainWindow] { mainWindow.close(); });
    // Still running a while later: the help window is what kept the program alive.
    QTimer::singleShot(3000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
}

void TestHelpForm::resizeRuleWidensItTheFirstTime()
{
    THelpForm form;
    QCOMPARE(form.size(), QSize(554, 351)); // its design size, until the rule first runs
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(564, 351));
    // T = 343 / (547 / 564) is about 353.66, more than 351: the layout fills the height.
    QCOMPARE(form.ScaledLayout1->layoutHeight(), 351.0f);
    QCOMPARE(form.ScaledLayout1->layoutWidth(), 559.7579956054688f);
    QCOMPARE(form.ScaledLayout1->pos(), QPoint(0, 0));
}

void TestHelpForm::resizeRuleFollowsTheWindow_data()
{
    QTest::addColumn<QSize>("dragTo");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<float>("layoutWidth");
    QTest::addColumn<float>("layoutHeight");

    // 564 x 354: T = 353.65997314453125 fits, so the layout fills the width.
    QTest::newRow("tall enough: fill the width")
        << QSize(564, 354) << QSize(564, 354) << 564.0f << 353.65997314453125f;
    // Too small both ways: springs back to 564 x 334, then fills the height:
    // 547 / (343 / 334) = 532.6472... as a float.
    QTest::newRow("dragged too small springs back")
        << QSize(400, 200) << QSize(564, 334) << static_cast<float>(547.0 / (343.0 / 334.0))
        << 334.0f;
    // Twice the design height at the minimum width: T = 353.66 fits.
    QTest::newRow("taller than wide") << QSize(564, 700) << QSize(564, 700) << 564.0f
                                      << static_cast<float>(343.0 / (547.0 / 564.0));
    // 1128 x 500: T = 707.3 does not fit; fill the height: 547 / (343 / 500).
    QTest::newRow("wide and low: fill the height")
        << QSize(1128, 500) << QSize(1128, 500) << static_cast<float>(547.0 / (343.0 / 500.0))
        << 500.0f;
}

void TestHelpForm::resizeRuleFollowsTheWindow()
{
    QFETCH(QSize, dragTo);
    QFETCH(QSize, client);
    QFETCH(float, layoutWidth);
    QFETCH(float, layoutHeight);

    THelpForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setMinimumSize(0, 0); // as a window system without size limits would let it be dragged
    form.resize(dragTo);
    QTRY_COMPARE(form.size(), client);
    QCOMPARE(form.ScaledLayout1->layoutWidth(), layoutWidth);
    QCOMPARE(form.ScaledLayout1->layoutHeight(), layoutHeight);
}

void TestHelpForm::topicsBesideThePage_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QStringList>("says");
    using holvane::help::Topic;
    QTest::newRow("Pattern window") << int(Topic::PatternWindow)
                                    << QStringList{u"The Pattern window"_s, u"Bolt Circle"_s,
                                                   u"zone overlay"_s, u"Ctrl+Shift+D"_s};
    QTest::newRow("fits") << int(Topic::Fits)
                          << QStringList{u"composite frame"_s, u"MMB"_s, u"Max shift"_s,
                                         u"Translate and rotate"_s};
    QTest::newRow("report") << int(Topic::Report)
                            << QStringList{u"Ctrl+R"_s, u"feature control frame"_s,
                                           u"Keep these fields in the pattern file"_s};
    QTest::newRow("holvane-batch")
        << int(Topic::Batch)
        << QStringList{u"--fit none|translate|rotate"_s, u"--summary FILE"_s, u"--decimal-comma"_s,
                       u"fit_verdict"_s, u"Exit status"_s};
}

void TestHelpForm::topicsBesideThePage()
{
    QFETCH(int, topic);
    QFETCH(QStringList, says);
    THelpForm form;
    form.showHelp();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FramedVertScrollBox1->verticalScrollBar()->setValue(500);
    const QSize pageSize = form.size();

    // The page's context menu leads to every other topic.
    const QList<QAction *> actions = form.Content->actions();
    QCOMPARE(actions.size(), 4);
    actions[topic - 1]->trigger();
    QCOMPARE(int(form.currentTopic()), topic);
    QVERIFY(form.Topics->isVisible());
    QVERIFY(!form.ScaledLayout1->isVisible());
    // A size at which the text reads without scrolling sideways, filled by the topics.
    QVERIFY(form.width() >= 700 && form.height() >= 500);
    QTRY_COMPARE(form.Topics->geometry(), form.rect());
    const QString text = form.TopicText->toPlainText();
    for (const QString &piece : std::as_const(says))
        QVERIFY2(text.contains(piece), qPrintable(piece + u" is missing from:\n"_s + text));

    // The list's first topic is the main window's page, as it was, where it was.
    QCOMPARE(form.TopicList->count(), 5);
    QCOMPARE(form.TopicList->item(0)->text(), u"Main window"_s);
    form.TopicList->setCurrentRow(0);
    QCOMPARE(form.currentTopic(), holvane::help::Topic::MainWindow);
    QVERIFY(!form.Topics->isVisible());
    QVERIFY(form.ScaledLayout1->isVisible());
    QTRY_COMPARE(form.size(), pageSize);
    QCOMPARE(form.FramedVertScrollBox1->verticalScrollBar()->value(), 500);
    QCOMPARE(textOf(form, "Label1"), u"Holvane Help"_s);
}

void TestHelpForm::opensCentredOnItsScreen()
{
    THelpForm form;
    form.showHelp();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect available = form.screen()->availableGeometry();
    QVERIFY(form.pos() != QPoint(0, 0));
    QVERIFY2((form.geometry().center() - available.center()).manhattanLength() <= 40,
             qPrintable(u"%1,%2 in %3x%4"_s.arg(form.x())
                            .arg(form.y())
                            .arg(available.width())
                            .arg(available.height())));
}

// F1 opens the help on the window the user is in: the main window's page from the main window,
// the Pattern window's topic from the Pattern window, the fits' from its fit controls.
void TestHelpForm::f1OpensTheHelpWhereTheUserIs()
{
    TMainForm main;
    THelpForm help;
    TAboutBox about;
    TPatternForm pattern;
    holvane::connect_windows(main, help, about, &pattern);
    using holvane::help::Topic;

    pattern.show();
    pattern.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pattern));
    pattern.Sheet->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QTRY_VERIFY(help.isVisible());
    QCOMPARE(help.currentTopic(), Topic::PatternWindow);

    pattern.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&pattern));
    pattern.FitMode->setFocus();
    QTest::keyClick(pattern.FitMode, Qt::Key_F1);
    QCOMPARE(help.currentTopic(), Topic::Fits);

    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(help.currentTopic(), Topic::MainWindow);
    QVERIFY(help.ScaledLayout1->isVisible());
}

// The program builds the help window and the About box when they are first wanted, not at
// start-up: the help once, on Help or F1 from either window; the About box not for the help.
void TestHelpForm::builtWhenFirstWanted()
{
    TMainForm main;
    int helps = 0;
    int abouts = 0;
    std::unique_ptr<THelpForm> help;
    std::unique_ptr<TAboutBox> about;
    std::unique_ptr<TPatternForm> pattern;
    holvane::connect_windows(
        main,
        [&] {
            ++helps;
            help = std::make_unique<THelpForm>();
            return help.get();
        },
        [&] {
            ++abouts;
            about = std::make_unique<TAboutBox>();
            return about.get();
        },
        [&] {
            pattern = std::make_unique<TPatternForm>();
            return pattern.get();
        });
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCOMPARE(helps, 0);

    main.HelpButtonClick();
    QCOMPARE(helps, 1);
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(help->currentTopic(), holvane::help::Topic::MainWindow);

    emit main.patternRequested();
    QVERIFY(pattern);
    QVERIFY(QTest::qWaitForWindowExposed(pattern.get()));
    pattern->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pattern.get()));
    pattern->Sheet->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(help->currentTopic(), holvane::help::Topic::PatternWindow);
    QCOMPARE(helps, 1);
    QCOMPARE(abouts, 0);
}

QTEST_MAIN(TestHelpForm)
#include "tst_helpform.moc"
