// SPDX-License-Identifier: MIT
// The working a label shows over a result fits on the screen: at twice the scale on a small
// screen (the offscreen screen, 800 x 600, is 400 x 300 at that scale) the out-of-size example's
// tooltip, whose longest line is far wider than that, wraps within it, and says first that the
// hole is rejected.
#include "support/GuiTest.h"
#include "tst_mainform_driver.h"

#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "widgets/WrappedTip.h"

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace driver;
using namespace Qt::StringLiterals;

class tst_MainFormTooltip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workingWrapsWithinTheScreen_data();
    void workingWrapsWithinTheScreen();
};

void tst_MainFormTooltip::initTestCase()
{
    holvane::setup_application();
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void tst_MainFormTooltip::workingWrapsWithinTheScreen_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("true position") << u"HolvaneLabel"_s;
    QTest::newRow("bonus") << u"BonusLabel"_s;
    QTest::newRow("true position at MMC") << u"TPMMCLabel"_s;
}

void tst_MainFormTooltip::workingWrapsWithinTheScreen()
{
    QFETCH(QString, label);
    QStringList reports;
    testsupport::CapturedReports capture(reports);
    auto form = std::make_unique<TMainForm>();
    MainForm = form.get();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    TMainForm *f = form.get();
    typeInto(f, f->Tolerance, u"0.014"_s);
    typeInto(f, f->MaxHoleDia, u"0.2525+.01-.005"_s);
    typeInto(f, f->MaxYDim, u"1.000+-.005"_s);
    typeInto(f, f->MaxXDim, u"2.000 +/- .005"_s);
    typeInto(f, f->ActualHoleDia, u"0.2400"_s);
    typeInto(f, f->ActualYDim, u"1.003"_s);
    typeInto(f, f->ActualXDim, u"2.004"_s);
    click(f, f->MMCCheckbox);
    QVERIFY(f->MMCCheckbox->isChecked());
    // The window itself stays as it is: the numbers it always showed.
    QCOMPARE(f->HolvaneLabel->text(), u"0.0100"_s);
    QCOMPARE(f->BonusLabel->text(), u"-0.0075"_s);
    QCOMPARE(f->TPMMCLabel->text(), u"0.0100"_s);

    auto *shown = f->findChild<QLabel *>(label);
    QVERIFY(shown);
    // Asked for in the middle of the screen (the window is wider than this screen).
    const QPoint middle = shown->screen()->geometry().center();
    QHelpEvent help(QEvent::ToolTip, shown->mapFromGlobal(middle), middle);
    QCoreApplication::sendEvent(shown, &help);
    QWidget *tip = nullptr;
    QTRY_VERIFY((tip = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                return w;
        return static_cast<QWidget *>(nullptr);
    }()));
    const QRect screen = shown->screen()->geometry();
    const QRect geometry = tip->geometry();
    QToolTip::hideText();
    QVERIFY2(screen.left() <= geometry.left() && geometry.right() <= screen.right(),
             qPrintable(u"tooltip %1 wide at x %2, screen %3 wide"_s.arg(geometry.width())
                            .arg(geometry.left())
                            .arg(screen.width())));
    const QString text = holvane::tooltip_plain_text(shown->toolTip());
    QVERIFY2(text.startsWith(u"Out of size: actual hole diameter 0.2400 is outside its limits "
                             "0.2475 to 0.2625"_s),
             qPrintable(text));
    MainForm = nullptr;
    form.reset();
    QVERIFY2(reports.isEmpty(), qPrintable(reports.join(u'\n')));
}

int main(int argc, char *argv[])
{
    // Twice the scale, as on a high-resolution screen: the screen is half as wide in the
    // window's units.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    tst_MainFormTooltip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform_tooltip.moc"
