// SPDX-License-Identifier: MIT
// The agreement of a row with the CMM's own position and status (pattern/CmmAgreement.h): the
// tolerances of the position, the status words, and what is not compared.
#include "pattern/CellNumber.h"
#include "pattern/CmmAgreement.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>

using namespace holvane::pattern;

// Sets a CMM's reported position and status texts against a computed row and checks the outcome
// that compare_with_cmm gives. The data functions hold the texts, Holvane's verdicts and the
// expected wording; the test functions build a RowResult from them, compare, and check
// cmm_agreement_text, agrees() and cmm_value_problem. A seeded random run then holds
// read_plain_number against a regular expression and strtod, and sends the numbers it accepts back
// through the comparison. Declaring Verdict as a metatype lets it travel in a QVariant, as the
// table columns need.
Q_DECLARE_METATYPE(Verdict)

class TestCmmAgreement : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests and pairs a slot with the one named the same plus
    // _data, which fills its table. Renaming one of a pair without the other cuts the test off
    // from its rows.
    void agreement_data();
    void agreement();
    void cmm_values_data();
    void cmm_values();
    void long_value_cut();
    void cmm_values_against_a_model();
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
    // The difference is 9e-7, just inside the absolute tolerance; the next row's 2e-6 is just
    // outside it.
    QTest::newRow("within 1e-6")                << "1.0000009"     << "PASS"  << 1.0           << P << P << "yes";
    QTest::newRow("beyond 1e-6")                << "1.000002"      << "PASS"  << 1.0           << P << P << "position";
    // At 10000 the relative tolerance is 1e-9 * 10000 = 1e-5, so a difference of 5e-6 passes
    // although it is above 1e-6; the next row's 2e-5 does not.
    QTest::newRow("large, within 1e-9 of it")   << "10000.000005"  << ""      << 10000.0       << P << P << "yes";
    QTest::newRow("large, beyond 1e-9 of it")   << "10000.00002"   << ""      << 10000.0       << P << P << "position";
    QTest::newRow("blanks, exponent")           << " 3.5e-1 "      << " PASS" << 0.35          << P << P << "yes";
    QTest::newRow("CMM passes, Holvane fails")  << "0.35"          << "PASS"  << 0.35          << F << F << "status";
    // A Size verdict counts as a fail here: it contradicts a CMM "PASS", and in the next row it
    // agrees with "fail", whose letter case does not matter.
    QTest::newRow("CMM passes, size is out")    << "0.35"          << "PASS"  << 0.35          << S << S << "status";
    QTest::newRow("both fail, letter case")     << "0.35"          << "fail"  << 0.35          << S << S << "yes";
    // The row's own verdict is Fail, which would agree with the CMM; the final verdict after the
    // fit is Pass, and that is the one compared.
    QTest::newRow("the fit passes it")          << "0.35"          << "FAIL"  << 0.35          << F << P << "status";
    QTest::newRow("both differ")                << "0.5"           << "FAIL"  << 0.35          << P << P << "both";
    QTest::newRow("status alone")               << ""              << "PASS"  << 0.35          << P << P << "yes";
    // A status word that is neither a pass nor a fail leaves the status out, so the position alone
    // decides. In the next row there is no position either, and the text is empty rather than
    // "yes".
    QTest::newRow("other status word")          << "0.35"          << "NOT_REPORTED" << 0.35   << P << P << "yes";
    QTest::newRow("nothing to compare")         << ""              << "NOT_REPORTED" << 0.35   << P << P << "";
    QTest::newRow("no number")                  << "n/a"           << ""      << 0.35          << P << P << "no value";
    // 0.5 against 0.35 would read "position" on an evaluated row; the Error verdict keeps it out
    // of the comparison.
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
    // agrees() is false just for a real difference. Nothing compared and an unreadable value both
    // count as agreeing, so a CMM text that is no number cannot turn a row into a disagreement.
    QCOMPARE(agreement.agrees(),
             expected.isEmpty() || expected == u"yes"_qs || expected == u"no value"_qs);
}

// The CMM's value in every form a file may hold it: only a finite decimal number is compared;
// any other text never reads "yes" (and says why), nor changes whether the row agrees.
void TestCmmAgreement::cmm_values_data()
{
    QTest::addColumn<QString>("cmmPosition");
    QTest::addColumn<QString>("cmmStatus");
    QTest::addColumn<Verdict>("final");    // Holvane's, with its position 0.35
    QTest::addColumn<QString>("expected"); // cmm_agreement_text
    QTest::addColumn<QString>("problem");  // cmm_value_problem

    const Verdict P = Verdict::Pass, F = Verdict::Fail;
    // These are the tails of the messages; cmm_values() puts the quoted CMM text in front of them.
    const QString nan = u"is not a number"_qs, huge = u"is beyond the range of numbers"_qs;
    // clang-format off
    QTest::newRow("plain")                << "0.35"        << "PASS" << P << "yes"      << "";
    QTest::newRow("plus sign")            << "+0.35"       << "PASS" << P << "yes"      << "";
    QTest::newRow("no leading digit")     << ".35"         << "PASS" << P << "yes"      << "";
    QTest::newRow("many digits")          << "0.350000000000000000000000000001" << "PASS" << P << "yes" << "";
    QTest::newRow("exponent")             << "35e-2"       << "PASS" << P << "yes"      << "";
    QTest::newRow("exponent, capital")    << "3.5E-1"      << "PASS" << P << "yes"      << "";
    // The text is 3.5, not 0.35: "position" shows that the plus sign is accepted and the exponent
    // is applied.
    QTest::newRow("exponent with plus")   << "0.035e+2"    << "PASS" << P << "position" << "";
    // Underflow is no error: the text still counts as a number, practically 0, and so differs from
    // 0.35. Overflow, in the "huge" rows, gives no value at all.
    QTest::newRow("below the smallest")   << "1e-999"      << "PASS" << P << "position" << "";
    QTest::newRow("blanks around")        << " \t0.35\r\n" << "PASS" << P << "yes"      << "";
    QTest::newRow("empty")                << ""            << "PASS" << P << "yes"      << "";
    QTest::newRow("blanks only")          << "  "          << "PASS" << P << "yes"      << "";
    QTest::newRow("empty, no status")     << ""            << ""     << P << ""         << "";
    // The form is a valid number, so the message names the range; texts of the wrong form get the
    // other message.
    QTest::newRow("huge")                 << "1e999"       << "PASS" << P << "no value" << huge;
    QTest::newRow("huge, negative")       << "-1E999"      << "PASS" << P << "no value" << huge;
    QTest::newRow("nan")                  << "nan"         << "PASS" << P << "no value" << nan;
    QTest::newRow("NaN")                  << "NaN"         << "PASS" << P << "no value" << nan;
    QTest::newRow("-nan")                 << "-nan"        << "PASS" << P << "no value" << nan;
    QTest::newRow("INF")                  << "INF"         << "PASS" << P << "no value" << nan;
    QTest::newRow("-inf")                 << "-inf"        << "PASS" << P << "no value" << nan;
    QTest::newRow("Infinity")             << "Infinity"    << "PASS" << P << "no value" << nan;
    // Read as a C hexadecimal float this is 1.4 / 4 = 0.35, the row's own position, so a reader
    // that took it would say "yes" and fail here.
    QTest::newRow("hexadecimal")          << "0x1.6666666666666p-2" << "PASS" << P << "no value" << nan;
    QTest::newRow("hexadecimal integer")  << "0x23"        << "PASS" << P << "no value" << nan;
    QTest::newRow("letters")              << "abc"         << "PASS" << P << "no value" << nan;
    QTest::newRow("blank inside")         << "0. 35"       << "PASS" << P << "no value" << nan;
    QTest::newRow("decimal comma")        << "0,35"        << "PASS" << P << "no value" << nan;
    // The value of the expression is 0.35, as is SQRT(0.1225) in the next row. An evaluator in
    // place of the plain reader would make both agree.
    QTest::newRow("an expression")        << "0.7/2"       << "PASS" << P << "no value" << nan;
    QTest::newRow("a function")           << "SQRT(0.1225)" << "PASS" << P << "no value" << nan;
    QTest::newRow("two signs")            << "--0.35"      << "PASS" << P << "no value" << nan;
    QTest::newRow("no exponent digits")   << "35e"         << "PASS" << P << "no value" << nan;
    QTest::newRow("a point alone")        << "."           << "PASS" << P << "no value" << nan;
    QTest::newRow("two points")           << "0.3.5"       << "PASS" << P << "no value" << nan;
    QTest::newRow("nan, no status")       << "nan"         << ""     << P << "no value" << nan;
    QTest::newRow("nan, other status")    << "nan"         << "NOT_REPORTED" << P << "no value" << nan;
    // An unreadable position does not stop the status from being compared: "PASS" against Fail
    // gives "status", and the problem with the value is still reported beside it.
    QTest::newRow("nan, statuses differ") << "nan"         << "PASS" << F << "status"   << nan;
    QTest::newRow("nan, both fail")       << "nan"         << "FAIL" << F << "no value" << nan;
    // clang-format on
}

void TestCmmAgreement::cmm_values()
{
    QFETCH(QString, cmmPosition);
    QFETCH(QString, cmmStatus);
    QFETCH(Verdict, final);
    QFETCH(QString, expected);
    QFETCH(QString, problem);
    RowResult row;
    row.verdict = final;
    row.position = 0.35;
    const std::string position = cmmPosition.toStdString();
    const CmmAgreement agreement = compare_with_cmm(position, cmmStatus.toStdString(), row, final);
    QCOMPARE(QString::fromUtf8(cmm_agreement_text(agreement)), expected);
    // The table has no row where both differ, so these two words cover its disagreements. A row
    // expecting "both" would need adding to this condition.
    QCOMPARE(agreement.agrees(), expected != u"status"_qs && expected != u"position"_qs);
    const QString why = QString::fromStdString(cmm_value_problem(agreement, position));
    if (problem.isEmpty())
        QCOMPARE(why, QString());
    else
        QCOMPARE(why, u"the CMM's value '%1' %2"_qs.arg(cmmPosition, problem));
    // An Error row is never compared, whatever the CMM gives.
    row.verdict = Verdict::Error;
    QCOMPARE(QString::fromUtf8(cmm_agreement_text(
                 compare_with_cmm(position, cmmStatus.toStdString(), row, Verdict::Error))),
             QString());
}

// A long value is cut in the message, at a character's start.
void TestCmmAgreement::long_value_cut()
{
    RowResult row;
    row.verdict = Verdict::Pass;
    row.position = 0.35;
    // The two-byte character takes the 40th and 41st bytes, so a cut after 40 bytes would leave
    // half of it. The expected message drops it whole and keeps the 39 letters before it.
    const std::string value = std::string(39, 'x') + "\xC3\xA9" + std::string(100, 'y');
    const CmmAgreement agreement = compare_with_cmm(value, "", row, Verdict::Pass);
    QCOMPARE(QString::fromUtf8(cmm_agreement_text(agreement)), u"no value"_qs);
    QCOMPARE(cmm_value_problem(agreement, value),
             "the CMM's value '" + std::string(39, 'x') + "...' is not a number");
}

// Seeded random texts against a model written here: a CMM value is a number exactly when, with
// the blanks at its ends dropped, it matches the plain-number pattern and strtod reads it as a
// finite value, and then it is that value.
void TestCmmAgreement::cmm_values_against_a_model()
{
    // Digits must stand on at least one side of the point: "5." and ".5" match, "." does not. An
    // exponent needs digits of its own, so "35e" fails.
    const std::regex plain(R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?$)");
    // The digits are listed four times to make well-formed numbers frequent; the other characters
    // bring in signs, exponents, blanks and the letters of hexadecimal, "inf" and "nan" texts.
    const std::string alphabet = "0123456789012345678901234567890123456789..+-eE xXpinfaINFN\t,/";
    std::mt19937 random(25);
    std::uniform_int_distribution<std::size_t> length(0, 10), pick(0, alphabet.size() - 1);
    int numbers = 0, others = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string text(length(random), ' ');
        for (char &c : text)
            c = alphabet[pick(random)];
        // Blank and tab are the alphabet's only white space, so trimming these two is enough for
        // the model. Another blank character in the alphabet would have to be added here as well.
        const auto first = text.find_first_not_of(" \t");
        const std::string core = first == std::string::npos
                                     ? std::string()
                                     : text.substr(first, text.find_last_not_of(" \t") - first + 1);
        const CellNumber read = read_plain_number(text);
        // A text of length 0 or of blanks alone must be reported as empty, which is a state apart
        // from a syntax error.
        if (core.empty()) {
            QVERIFY2(read.empty(), text.c_str());
            continue;
        }
        if (!std::regex_match(core, plain)) {
            QVERIFY2(read.status == NumberStatus::SyntaxError, text.c_str());
            ++others;
            continue;
        }
        const double model = std::strtod(core.c_str(), nullptr);
        // strtod returns an infinity for a decimal text beyond the double range, such as "9e999".
        // The pattern has already kept out the word "inf", so an infinity here means overflow.
        if (std::isinf(model)) {
            QVERIFY2(read.status == NumberStatus::Overflow, text.c_str());
            continue;
        }
        QVERIFY2(read.ok(), text.c_str());
        // Below the smallest normal double a reader may round to 0.
        QVERIFY2(read.value == model || (std::abs(model) < DBL_MIN && read.value == 0),
                 text.c_str());
        ++numbers;
        RowResult row;
        row.verdict = Verdict::Pass;
        row.position = model;
        // The row's position is the model's value, so the comparison must take place and find no
        // difference, whatever the magnitude. The empty status leaves the position as the one
        // thing compared.
        const CmmAgreement agreement = compare_with_cmm(text, "", row, Verdict::Pass);
        QVERIFY2(agreement.positionCompared && !agreement.positionDiffers, text.c_str());
    }
    // The alphabet reaches both sides.
    QVERIFY(numbers > 1000);
    // Without these two counts a change of seed or alphabet could leave one branch nearly
    // unvisited and the test would still pass.
    QVERIFY(others > 1000);
}

QTEST_GUILESS_MAIN(TestCmmAgreement)
#include "tst_cmm_agreement.moc"
