// SPDX-License-Identifier: MIT
#include "windows/AboutParts.h"
#include "windows/AboutUnit.h"
#include "windows/AppInfo.h"
#include "windows/FloatAnimation.h"

#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The box's parts, found by their design names as any caller would.
struct AboutParts
{
    // Looks each part up once by object name. findChild() gives a null pointer when no child has
    // both that name and that type, so a test that wants a clear failure checks complete() before
    // it uses the accessors. The pointers stay owned by the box, so an AboutParts must not be used
    // after its box is gone; the tests declare the box first for that reason.
    explicit AboutParts(TAboutBox &box)
        : rotation(box.findChild<TFloatAnimation *>(QStringLiteral("FloatAnimation1")))
        , blurPulse(box.findChild<TFloatAnimation *>(QStringLiteral("FloatAnimation2")))
        , slideIn(box.findChild<TFloatAnimation *>(QStringLiteral("FloatAnimation3")))
        , blur(box.findChild<QGraphicsBlurEffect *>(QStringLiteral("GaussianBlurEffect1")))
        , image(box.findChild<TImageControl *>(QStringLiteral("ImageControl1")))
        , layout2(box.findChild<TOverhangLayout *>(QStringLiteral("Layout2")))
        , closeButton(box.findChild<QPushButton *>(QStringLiteral("CloseButton")))
    {}

    bool complete() const
    {
        return rotation && blurPulse && slideIn && blur && image && layout2 && closeButton;
    }
    qreal angle() const { return image->rotationAngle(); }
    qreal layoutY() const { return layout2->positionY(); }
    // Compares with Running and not with Stopped, so a paused animation would also pass as not
    // running.
    bool noneRunning() const
    {
        return rotation->state() != QAbstractAnimation::Running &&
               blurPulse->state() != QAbstractAnimation::Running &&
               slideIn->state() != QAbstractAnimation::Running;
    }

    TFloatAnimation *rotation;
    TFloatAnimation *blurPulse;
    TFloatAnimation *slideIn;
    QGraphicsBlurEffect *blur;
    TImageControl *image;
    TOverhangLayout *layout2;
    QPushButton *closeButton;
};

enum class CloseWay { CloseButton, TitleBarButton, Escape };

// Only delivers the input and checks nothing, so the caller can test the outcome in the same way
// for the three routes. The button is looked up by name here because callers hand over the box and
// not its parts.
void closeBy(TAboutBox &box, CloseWay way)
{
    switch (way) {
    case CloseWay::CloseButton:
        QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("CloseButton")),
                          Qt::LeftButton);
        break;
    case CloseWay::TitleBarButton:
        box.close(); // what the window system's close request does: a close event
        break;
    case CloseWay::Escape:
        QTest::keyClick(&box, Qt::Key_Escape); // QDialog closes through done(), no close event
        break;
    }
}

} // namespace

// Every test builds its own TAboutBox, so no animation state carries over from one to the next.
// Animation times are set with setCurrentTime() and not waited for, which keeps the tests quick
// and their expected values exact. Qt Test pairs a function ending in _data with the one of the
// same name and runs that once per row.
class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:

    void versionLine_data();
    void versionLine();
    void textsAreWorkedOutOnce();
    void applicationInformation();

    void hiddenBoxRunsNothing();
    void firstShowingKeepsTheRotationPhase();
    void animationValuesFollowTheirTime_data();
    void animationValuesFollowTheirTime();
    void activationWhileOpenChangesNothing();
    void closingStopsAndSetsEndValues_data();
    void closingStopsAndSetsEndValues();
    void showingAgainStartsAllThreeAfresh();

    void styleBookColours();
    void isApplicationModalWhileOpen();
};

// The first row ties the line to the real application version; the second uses another number, so
// a line with a fixed text would fail.
void TestAboutBox::versionLine_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the build's version") << holvane::applicationVersion() << u"Ver.  1.0.0.3"_s;
    QTest::newRow("a version of 2.5") << u"2.5"_s << u"Ver.  2.5"_s;
}

void TestAboutBox::versionLine()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(holvane::versionLine(version), expected);
}

// Goes through two showings with a close between them. Text that was built up again on each
// showing, for example with the prefix added twice, would differ at the second comparison.
void TestAboutBox::textsAreWorkedOutOnce()
{
    TAboutBox box;
    auto *label4 = box.findChild<QLabel *>(QStringLiteral("Label4"));
    // Read before the first show(), so the label has to be filled during construction.
    QCOMPARE(label4->text(), u"Ver.  1.0.0.3"_s);
    box.show();
    box.done(QDialog::Rejected);
    box.show();
    QCOMPARE(label4->text(), u"Ver.  1.0.0.3"_s);
    box.done(QDialog::Rejected);
}

// The box is never shown here, so whatever is checked must already hold after construction.
void TestAboutBox::applicationInformation()
{
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.size(), QSize(305, 273));
    QCOMPARE(box.minimumSize(), box.maximumSize()); // fixed size
    QVERIFY(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(box.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!box.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!box.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // With this attribute off, closing the box does not count as closing the last window, which
    // would otherwise let Qt end the application.
    QVERIFY(!box.testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0.3"));
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Holvane"));
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("Label6"))->text(), holvane::makerWebAddress());
    QVERIFY(!holvane::makerWebAddress().isEmpty());
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("Label7"))->text(), QString());
    // Asks for a plain QObject, so it checks that something bears this name and leaves its type
    // open.
    QVERIFY(box.findChild<QObject *>(QStringLiteral("Layout1")));
}

// Separates two notions the other tests rely on: enabled() is the switch of an animation, state()
// tells whether it is ticking. Before the first showing the rotation is switched on but does not
// run.
void TestAboutBox::hiddenBoxRunsNothing()
{
    TAboutBox box;
    AboutParts parts(box);
    QVERIFY(parts.complete());
    // On from construction, yet no animation ticks the timer while the box is unseen.
    QVERIFY(parts.rotation->enabled());
    QVERIFY(!parts.blurPulse->enabled());
    QVERIFY(!parts.slideIn->enabled());
    QVERIFY(parts.noneRunning());
    QVERIFY(!parts.blur->isEnabled());
    QCOMPARE(parts.layoutY(), 280.0); // FormCreate put the texts out of view below
}

void TestAboutBox::firstShowingKeepsTheRotationPhase()
{
    TAboutBox box;
    AboutParts parts(box);
    // qSleep() blocks without handling events, so no timer can advance the rotation meanwhile; the
    // elapsed time has to be worked out when the box is shown.
    QTest::qSleep(60); // unseen time the rotation must account for
    box.show();
    // Checked straight after show(), with no event loop in between, so the start has to happen
    // within the show() call itself.
    QCOMPARE(parts.rotation->state(), QAbstractAnimation::Running);
    // As if it had turned since construction: at least the 60 ms slept, and within one turn.
    QVERIFY2(parts.rotation->currentLoopTime() >= 60,
             qPrintable(QString::number(parts.rotation->currentLoopTime())));
    // 12000 ms is one turn. currentLoopTime() is the position within the current turn, so a total
    // of 12500 ms would read as 500.
    QVERIFY(parts.rotation->currentLoopTime() < 12000);
    // The first showing starts the blur pulse and the slide-in from their start values.
    QVERIFY(parts.blur->isEnabled());
    QCOMPARE(parts.blurPulse->state(), QAbstractAnimation::Running);
    // No tick has been handled since show(), so the radius and the y position below must still be
    // the exact start values.
    QCOMPARE(parts.blur->blurRadius(), 0.0);
    QCOMPARE(parts.slideIn->state(), QAbstractAnimation::Running);
    QCOMPARE(parts.layoutY(), 280.0);
    box.done(QDialog::Rejected);
}

// Expected values are worked out by hand from duration, range and curve: 3000 of 12000 ms is a
// quarter of 360 degrees, hence 90.
void TestAboutBox::animationValuesFollowTheirTime_data()
{
    QTest::addColumn<QString>("animation");
    QTest::addColumn<int>("timeMs");
    QTest::addColumn<double>("expected");

    // Rotation: 360 degrees in 12 s at constant speed.
    QTest::newRow("rotation a quarter turn at 3 s") << "FloatAnimation1" << 3000 << 90.0;
    QTest::newRow("rotation half a turn at 6 s") << "FloatAnimation1" << 6000 << 180.0;
    // 12.5 s is 500 ms into the second turn, and 500 / 12000 * 360 = 15.
    QTest::newRow("rotation round again at 12.5 s") << "FloatAnimation1" << 12500 << 15.0;
    // Blur: 0 -> 3 in 4 s and back in 4 s, sinusoidal: 3 * (1 - cos(2 pi t / 8 s)) / 2.
    QTest::newRow("blur half way out at 2 s") << "FloatAnimation2" << 2000 << 1.5;
    // An eighth of the period gives 3 * (1 - 0.7071) / 2, about 0.439. A linear run would give
    // 0.75, so this row tells the two curves apart.
    QTest::newRow("blur eased at 1 s")
        << "FloatAnimation2" << 1000 << 3.0 * (1.0 - std::cos(M_PI / 4.0)) / 2.0;
    QTest::newRow("blur at its most at 4 s") << "FloatAnimation2" << 4000 << 3.0;
    QTest::newRow("blur half way back at 6 s") << "FloatAnimation2" << 6000 << 1.5;
    // One millisecond short of the full period keeps the time inside the first pulse. The formula
    // gives about 0.0000005 there, well within the tolerance of the test.
    QTest::newRow("blur back to none at 8 s") << "FloatAnimation2" << 7999 << 0.0;
    // 10 s is 2 s into the second pulse, so the value equals that of the 2 s row.
    QTest::newRow("blur pulses again at 10 s") << "FloatAnimation2" << 10000 << 1.5;
    // Slide-in: y 280 -> 50 in 4 s at constant speed, once.
    QTest::newRow("slide-in half way at 2 s") << "FloatAnimation3" << 2000 << 165.0;
    // The way is 230 long: half of it gives 280 - 115 = 165 in the row above, the whole of it
    // gives 50 here.
    QTest::newRow("slide-in in place at 4 s") << "FloatAnimation3" << 4000 << 50.0;
}

void TestAboutBox::animationValuesFollowTheirTime()
{
    QFETCH(QString, animation);
    QFETCH(int, timeMs);
    QFETCH(double, expected);

    TAboutBox box;
    AboutParts parts(box);
    box.show();
    auto *driven = box.findChild<TFloatAnimation *>(animation);
    QVERIFY(driven);
    // Jumps to the time and applies the value at once. No events are handled before the value is
    // read, so no tick can move it on.
    driven->setCurrentTime(timeMs);
    // Picks the property that the named animation drives; whatever is neither rotation nor blur
    // pulse is taken to be the slide-in.
    const qreal value = driven == parts.rotation    ? parts.angle()
                        : driven == parts.blurPulse ? parts.blur->blurRadius()
                                                    : parts.layoutY();
    // Uses an absolute tolerance because QCOMPARE on doubles is relative, and a tiny remainder
    // such as 0.0000005 would not count as equal to 0.0.
    QVERIFY2(std::abs(value - expected) < 1e-3,
             qPrintable(QStringLiteral("%1 instead of %2").arg(value).arg(expected)));
    box.done(QDialog::Rejected);
}

void TestAboutBox::activationWhileOpenChangesNothing()
{
    TAboutBox box;
    AboutParts parts(box);
    box.show();
    // Puts the three animations at points away from their starts: y is 280 - 230 * 0.75 = 107.5
    // and the angle 150 degrees. A restart would bring back 280 and 0 and so be noticed.
    parts.slideIn->setCurrentTime(3000);
    parts.blurPulse->setCurrentTime(1000);
    parts.rotation->setCurrentTime(5000);
    const qreal y = parts.layoutY();
    const qreal blur = parts.blur->blurRadius();
    const qreal angle = parts.angle();

    QEvent activate(QEvent::WindowActivate);
    // sendEvent() returns after the event has been handled, and no event loop runs before the
    // checks, so exact comparison is possible.
    QApplication::sendEvent(&box, &activate);

    QCOMPARE(parts.slideIn->currentTime(), 3000);
    QCOMPARE(parts.layoutY(), y);
    QCOMPARE(parts.blur->blurRadius(), blur);
    QCOMPARE(parts.angle(), angle);
    QVERIFY(box.isVisible());
    box.done(QDialog::Rejected);
}

void TestAboutBox::closingStopsAndSetsEndValues_data()
{
    QTest::addColumn<CloseWay>("way");
    QTest::newRow("Close button") << CloseWay::CloseButton;
    QTest::newRow("title-bar close button") << CloseWay::TitleBarButton;
    QTest::newRow("Escape") << CloseWay::Escape;
}

// Runs once for each way of closing, and the same end state is required whichever way was taken.
void TestAboutBox::closingStopsAndSetsEndValues()
{
    QFETCH(CloseWay, way);
    TAboutBox box;
    AboutParts parts(box);
    box.show();
    // Both waits run the event loop, during which the animations advance. The times are therefore
    // set after them, not before.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    // Mid-run: a stopped QPropertyAnimation would leave these values where they are.
    parts.rotation->setCurrentTime(5000);
    // At 1000 ms y is 280 - 57.5 = 222.5, and at 5000 ms the angle is 150, so the 50 and 360 found
    // below can only have been set by the closing.
    parts.slideIn->setCurrentTime(1000);
    parts.blurPulse->setCurrentTime(3000);

    closeBy(box, way);

    QVERIFY(!box.isVisible());
    QVERIFY(parts.noneRunning());
    QVERIFY(!parts.rotation->enabled() && !parts.blurPulse->enabled() && !parts.slideIn->enabled());
    QVERIFY(!parts.blur->isEnabled());
    // The end value is 360 and not 0, although both look the same on screen.
    QCOMPARE(parts.angle(), 360.0);
    QCOMPARE(parts.layoutY(), 50.0);
}

void TestAboutBox::showingAgainStartsAllThreeAfresh()
{
    TAboutBox box;
    AboutParts parts(box);
    // The first showing is not asked for a rotation of 0, because it continues the phase counted
    // from construction; only the second one follows a close.
    for (int showing = 1; showing <= 2; ++showing) {
        box.show();
        // Both showings slide the texts in from below.
        QCOMPARE(parts.layoutY(), 280.0);
        QCOMPARE(parts.slideIn->state(), QAbstractAnimation::Running);
        QCOMPARE(parts.blur->blurRadius(), 0.0);
        if (showing == 2) {
            // After a close the rotation starts afresh from 0 too.
            QCOMPARE(parts.rotation->currentTime(), 0);
            QCOMPARE(parts.angle(), 0.0);
        }
        // Leaves the texts at 280 - 230 * 0.625 = 136.25, so the 50 after closing is the end value
        // and the 280 of the next showing is a real restart.
        parts.slideIn->setCurrentTime(2500);
        closeBy(box, CloseWay::CloseButton);
        QCOMPARE(parts.layoutY(), 50.0);
    }
}

void TestAboutBox::styleBookColours()
{
    TAboutBox box;
    box.show();
    // A style sheet takes effect on a label when it is polished. Doing that first makes sure that
    // the palette read here is the styled one.
    const auto colourOf = [&box](const char *name) {
        auto *label = box.findChild<QLabel *>(QLatin1String(name));
        label->ensurePolished();
        return label->palette().color(QPalette::WindowText);
    };
    QCOMPARE(colourOf("Label1"), QColor(0xff, 0x00, 0x00));
    QCOMPARE(colourOf("Label4"), QColor(0x00, 0xff, 0xff));
    QCOMPARE(colourOf("Label6"), QColor(0x00, 0xff, 0xff));
    // Label1 keeps its own size and weight under the red style.
    auto *label1 = box.findChild<QLabel *>(QStringLiteral("Label1"));
    // pixelSize() is -1 for a font sized in points, so this also requires the size to be given in
    // pixels.
    QCOMPARE(label1->font().pixelSize(), 20);
    QVERIFY(label1->font().bold());
    QCOMPARE(box.palette().color(QPalette::Window), QColor(Qt::black));
    box.done(QDialog::Rejected);
}

void TestAboutBox::isApplicationModalWhileOpen()
{
    // A stand-in for the main window: a button that counts its clicks.
    QWidget mainWindow;
    auto *button = new QPushButton(QStringLiteral("Clear"), &mainWindow);
    button->setGeometry(10, 10, 80, 22);
    mainWindow.resize(200, 100);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QSignalSpy clicks(button, &QPushButton::clicked);
    // Clicks as the window system delivers them, through the main window's native window, where
    // a modal window blocks them (a click sent to the widget itself would bypass that).
    const auto clickMainWindow = [&mainWindow, button] {
        QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {},
                          button->geometry().center());
    };

    // Declared after its parent, so it is destroyed first and leaves the parent's list of
    // children. In the other order the parent would delete an object that lives on the stack.
    TAboutBox box(&mainWindow);
    // The start values of these three would fail the checks below, so a step that never ran cannot
    // pass.
    bool checked = false;
    QWidget *modal = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    // Queued before exec(), which blocks until the box closes; the step runs inside that nested
    // event loop. With the box as context, a timer still pending when the box is destroyed is
    // dropped.
    QTimer::singleShot(0, &box, [&] {
        modal = QApplication::activeModalWidget();
        modality = box.windowModality();
        clickMainWindow(); // blocked while the box is open
        checked = clicks.isEmpty();
        QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("CloseButton")),
                          Qt::LeftButton);
    });
    QTimer::singleShot(5000, &box, [&box] { box.done(QDialog::Rejected); }); // never hang
    box.exec();
    QCOMPARE(modal, &box);
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(checked);
    QVERIFY(!box.isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // The same click now counts, which also proves that the helper hits the button and that the
    // earlier empty count was not a miss.
    clickMainWindow();
    QCOMPARE(clicks.size(), 1); // after the close, the main window takes input again
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
