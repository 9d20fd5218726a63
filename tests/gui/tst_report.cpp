// SPDX-License-Identifier: MIT
// The main window explains its numbers: the labels' tooltips after typing the worked example,
// shown where the user hovers.

#include "tst_mainform_driver.h"

#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "widgets/ErrorReport.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace driver;
using namespace Qt::StringLiterals;

class tst_Report : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void labelsExplainThemselves();

private:
    void typeWorkedExample()
    {
        TMainForm *f = m_form.get();
        typeInto(f, f->Tolerance, u"0.014"_s);
        typeInto(f, f->MaxHoleDia, u"0.2525+.01-.005"_s);
        typeInto(f, f->MaxYDim, u"1.000+-.005"_s);
        typeInto(f, f->MaxXDim, u"2.000 +/- .005"_s);
        typeInto(f, f->ActualHoleDia, u"0.2515"_s);
        typeInto(f, f->ActualYDim, u"1.003"_s);
        typeInto(f, f->ActualXDim, u"2.004"_s);
        if (!f->MMCCheckbox->isChecked())
            click(f, f->MMCCheckbox);
        QVERIFY(f->MMCCheckbox->isChecked());
    }

    std::unique_ptr<TMainForm> m_form;
    QStringList m_reports;
    holvane::ErrorReporter m_oldReporter;
};

void tst_Report::initTestCase()
{
    holvane::setup_application();
}

void tst_Report::init()
{
    m_reports.clear();
    m_oldReporter = holvane::setErrorReporter([this](const QString &text) { m_reports << text; });
    m_form = std::make_unique<TMainForm>();
    MainForm = m_form.get();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void tst_Report::cleanup()
{
    MainForm = nullptr;
    m_form.reset();
    holvane::setErrorReporter(m_oldReporter);
    QVERIFY(m_reports.isEmpty());
}

void tst_Report::labelsExplainThemselves()
{
    TMainForm *f = m_form.get();
    typeWorkedExample();
    // The labels read as they always have.
    QCOMPARE(f->HolvaneLabel->text(), u"0.0100"_s);
    QCOMPARE(f->BonusLabel->text(), u"0.0040"_s);
    QCOMPARE(f->TPMMCLabel->text(), u"0.0060"_s);

    const QString expected = u"Basic Y = (1.0050 + 0.9950) / 2 = 1.0000\n"
                             "Deviation Y = actual - basic = 1.0030 - 1.0000 = 0.0030\n"
                             "Basic X = (2.0050 + 1.9950) / 2 = 2.0000\n"
                             "Deviation X = actual - basic = 2.0040 - 2.0000 = 0.0040\n"
                             "True position = 2 x sqrt(0.0030² + 0.0040²) = 0.0100 (diameter "
                             "zone)\n"
                             "0.0100 ≤ 0.0140: in tolerance"_s;
    QCOMPARE(f->HolvaneLabel->toolTip(), expected);
    QVERIFY(f->TPMMCLabel->toolTip().contains(
        u"True position at MMC = true position - bonus = 0.0100 - 0.0040 = 0.0060"_s));
    QVERIFY(f->MidYLabel->toolTip().endsWith(u"Basic Y = (1.0050 + 0.9950) / 2 = 1.0000"_s));

    // Hovering over the scaled label shows its working.
    const QPoint at = viewportPoint(f, f->HolvaneLabel, f->HolvaneLabel->rect().center());
    QTest::mouseMove(f->ScaledLayout1->viewport(), at);
    QHelpEvent help(QEvent::ToolTip, at, f->ScaledLayout1->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(f->ScaledLayout1->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), expected);
    QToolTip::hideText();

    // A reversed pair: the label shows "---" and says why.
    retype(f, f->MaxYDim, u"1.0"_s);
    retype(f, f->MinYDim, u"1.1"_s);
    QCOMPARE(f->HolvaneLabel->text(), u"---"_s);
    QCOMPARE(f->HolvaneLabel->toolTip(),
             u"---: min Y 1.1000 is greater than max Y 1.0000; there is no result until the "
             "limits are corrected"_s);
}

QTEST_MAIN(tst_Report)
#include "tst_report.moc"
