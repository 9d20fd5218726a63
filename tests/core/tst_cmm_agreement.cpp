// SPDX-License-Identifier: MIT
// The agreement of a row with the CMM's own position and status (pattern/CmmAgreement.h): the
// tolerances of the position, the status words, and what is not compared.
#include "pattern/CmmAgreement.h"

#include <QtTest>

using namespace holvane::pattern;

Q_DECLARE_METATYPE(Verdict)

class TestCmmAgreement : public QObject
{
    Q_OBJECT

private slots:
    void agreement_data();
    void agreement();
};

void TestCmmAgreement::agreement_data()
{
    QTest::addColumn<QString>("cmmPosition");
    QTest::addColumn<QString>("cmmStatus");
    QTest::addColumn<double>("position");  // Holvane's
    QTest::addColumn<Verdict>("verdict");  // the row's own (Error: not evaluated)
    QTest::addColumn<Verdict>("final");    // after a fit, when there is one
    QTest::addColumn<QString>("expected"); // cmm_agreement_text

    const Verdict P = Verdict::Pass, F = Verdict::Fail, S = Verdict::Size, E = Verdict::Error;
    // clang-format off
    QTest::newRow("same")                       << "0.35"          << "PASS"  << 0.35          << P << P << "yes";
    QTest::newRow("within 1e-6")                << "1.0000009"     << "PASS"  << 1.0           << P << P << "yes";
    QTest::newRow("beyond 1e-6")                << "1.000002"      << "PASS"  << 1.0           << P << P << "position";
    QTest::newRow("large, within 1e-9 of it")   << "10000.000005"  << ""      << 10000.0       << P << P << "yes";
    QTest::newRow("large, beyond 1e-9 of it")   << "10000.00002"   << ""      << 10000.0       << P << P << "position";
    QTest::newRow("blanks, exponent")           << " 3.5e-1 "      << " PASS" << 0.35          << P << P << "yes";
    QTest::newRow("CMM passes, Holvane fails")  << "0.35"          << "PASS"  << 0.35          << F << F << "status";
    QTest::newRow("CMM passes, size is out")    << "0.35"          << "PASS"  << 0.35          << S << S << "status";
    QTest::newRow("both fail, letter case")     << "0.35"          << "fail"  << 0.35          << S << S << "yes";
    QTest::newRow("the fit passes it")          << "0.35"          << "FAIL"  << 0.35          << F << P << "status";
    QTest::newRow("both differ")                << "0.5"           << "FAIL"  << 0.35          << P << P << "both";
    QTest::newRow("status alone")               << ""              << "PASS"  << 0.35          << P << P << "yes";
    QTest::newRow("other status word")          << "0.35"          << "NOT_REPORTED" << 0.35   << P << P << "yes";
    QTest::newRow("nothing to compare")         << ""              << "NOT_REPORTED" << 0.35   << P << P << "";
    QTest::newRow("no number")                  << "n/a"           << ""      << 0.35          << P << P << "";
    QTest::newRow("error row not compared")     << "0.5"           << "PASS"  << 0.35          << E << E << "";
    // clang-format on
}

void TestCmmAgreement::agreement()
{
    QFETCH(QString, cmmPosition);
    QFETCH(QString, cmmStatus);
    QFETCH(double, position);
    QFETCH(Verdict, verdict);
    QFETCH(Verdict, final);
    QFETCH(QString, expected);
    RowResult row;
    row.verdict = verdict;
    row.position = position;
    const std::string cmmPositionText = cmmPosition.toStdString();
    const std::string cmmStatusText = cmmStatus.toStdString();
    const CmmAgreement agreement = compare_with_cmm(cmmPositionText, cmmStatusText, row, final);
    QCOMPARE(QString::fromUtf8(cmm_agreement_text(agreement)), expected);
    QCOMPARE(agreement.agrees(), expected.isEmpty() || expected == u"yes"_qs);
}

QTEST_GUILESS_MAIN(TestCmmAgreement)
#include "tst_cmm_agreement.moc"
