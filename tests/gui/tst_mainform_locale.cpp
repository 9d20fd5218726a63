// SPDX-License-Identifier: MIT
// The main window under a locale with a decimal comma: results are shown with a comma while the
// boxes still read "." (the evaluator's own number syntax). The locale comes from LC_ALL, set
// before the application starts, as a user's environment would set it.

#include "tst_mainform_driver.h"

#include "app/AppSetup.h"
#include "app/MainUnit.h"
#include "support/GuiTest.h"
#include "widgets/ErrorReport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QTest>

#include <memory>

using namespace driver;

class tst_MainFormLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decimalComma();
};

void tst_MainFormLocale::initTestCase()
{
    holvane::setup_application();
    QCOMPARE(QLocale().decimalPoint(), u","_qs);
}

void tst_MainFormLocale::decimalComma()
{
    QStringList reports;
    const testsupport::CapturedReports capture(reports);

    auto form = std::make_unique<TMainForm>();
    TMainForm *f = form.get();
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f));
    QCOMPARE(f->MidDiaLabel->text(), u"(0,0000)"_qs);
    QCOMPARE(f->HolvaneLabel->text(), u"0,0000"_qs);

    click(f, f->MMCCheckbox);
    typeInto(f, f->Tolerance, u"0.014"_qs);
    typeInto(f, f->MaxHoleDia, u"0.2525+.01-.005"_qs);
    typeInto(f, f->MaxYDim, u"1.000+-.005"_qs);
    typeInto(f, f->MaxXDim, u"2.000 +/- .005"_qs);
    typeInto(f, f->ActualHoleDia, u"0.2515"_qs);
    typeInto(f, f->ActualYDim, u"1.003"_qs);
    typeInto(f, f->ActualXDim, u"2.004"_qs);

    QCOMPARE(f->MidDiaLabel->text(), u"(0,2550)"_qs);
    QCOMPARE(f->MidYLabel->text(), u"(1,0000)"_qs);
    QCOMPARE(f->MidXLabel->text(), u"(2,0000)"_qs);
    QCOMPARE(f->HolvaneLabel->text(), u"0,0100"_qs);
    QCOMPARE(f->TPMMCLabel->text(), u"0,0060"_qs);
    QCOMPARE(f->BonusLabel->text(), u"0,0040"_qs);

    // A comma in a box is not a decimal separator for the evaluator: "0,014" is no number,
    // so the tolerance counts 0 and the result turns red.
    retype(f, f->Tolerance, u"0,014"_qs);
    QCOMPARE(f->HolvaneLabel->property("styleName").toString(), u"Label2Style1"_qs);
    QVERIFY(reports.isEmpty());
}

int main(int argc, char *argv[])
{
    // Before QApplication: the system locale is read from the environment when first used.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QApplication app(argc, argv);
    tst_MainFormLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform_locale.moc"
