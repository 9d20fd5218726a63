// SPDX-License-Identifier: MIT
// The rules of one pattern row: numeric cells (plain numbers, expressions, the plus/minus
// notation, the decimal comma), the bonus of holes and pins at MMC and LMC, the size check,
// the verdicts with their ties, and the message of each error.
#include "evaluator/MCPARSER.h"
#include "pattern/CellNumber.h"
#include "pattern/KeyIndex.h"
#include "pattern/Row.h"
#include "support/Cells.h"
#include "text/FixedFormat.h"

#include <QtTest>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace holvane::pattern;
using holvane::append_fixed;

// Checks how text cells become numbers, limits, bonuses and verdicts. Most tests are driven by
// tables: a _data function lists cells and expected results, evaluate lays the cells over a
// passing base row and runs evaluate_row, and the test compares the RowResult. The number readers
// and the fixed format are called directly, and many of their results are compared bit by bit. The
// seeded random tests use an independent model instead of a table: from_chars, to_chars, long
// double arithmetic or a std::map. The metatype declarations let the tables carry the pattern
// enums as column types.
Q_DECLARE_METATYPE(holvane::pattern::NumberStatus)
Q_DECLARE_METATYPE(holvane::pattern::Verdict)
Q_DECLARE_METATYPE(holvane::pattern::Column)

// The tables in the _data() functions keep their hand alignment (clang-format off).

namespace {

// A passing base row for the cells a case gives: tolerance 0.1 and a position of exactly the
// tolerance (dx 0.03, dy 0.04).
const QStringList baseRow = {u"tolerance=0.1"_qs, u"x=10"_qs, u"y=20"_qs, u"mx=10.03"_qs,
                             u"my=20.04"_qs};

// A case names only the cells that differ from baseRow, as name=value. A pair for a column the
// base row has takes its place, so "tolerance=" tests an empty tolerance and not the 0.1 below it.
RowResult evaluate(const QStringList &pairs, bool decimalComma = false)
{
    const testsupport::Cells cells(pairs, baseRow);
    return evaluate_row(cells.cells(), {decimalComma});
}

// Compares the bytes because == takes -0.0 and 0.0 as equal, and the readers must not return a
// negative zero.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The reference value for the expression path: it calls the parser directly, without the cell
// reader in between.
double evaluator(const char16_t *text)
{
    return MCPARSER::parsew(text);
}

} // namespace

// Qt pairs a test with its table by name, numbers with numbers_data, so the two have to be renamed
// together. A slot without a _data partner runs once.
class TestPatternRows : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void plainNumbersAsFromChars();
    void fixedFormat_data();
    void fixedFormat();
    void fixedFormatAsToChars();
    void sizeMax_data();
    void sizeMax();
    void bonus_data();
    void bonus();
    void verdicts_data();
    void verdicts();
    void errors_data();
    void errors();
    void defaults();
    void tinyAndHugeNumbers_data();
    void tinyAndHugeNumbers();
    void positionWithoutUnderflow();
    void keyIndexAgainstAMap();
};

// The value column counts for failing texts too: numbers compares it whatever the status is, so a
// reading that fails must leave exactly +0.0 behind.
void TestPatternRows::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<NumberStatus>("status");
    QTest::addColumn<double>("value");

    // 39 times "1+" is 78 characters and "10" makes 80, one more than a cell may hold. The text
    // below ends in a single "1", so it has 79 characters and evaluates to 40.
    const QString eighty = QString(u"1+"_qs).repeated(39) + u"10"_qs; // 80 characters
    const QString seventyNine = QString(u"1+"_qs).repeated(39) + u"1"_qs;

    // clang-format off
    QTest::newRow("empty")                << ""             << false << NumberStatus::Empty            << 0.0;
    QTest::newRow("blanks only")          << "   "          << false << NumberStatus::Empty            << 0.0;
    QTest::newRow("plus sign")            << "+0.0123"      << false << NumberStatus::Ok               << 0.0123;
    QTest::newRow("minus and exponent")   << "-1.5e-05"     << false << NumberStatus::Ok               << -1.5e-05;
    QTest::newRow("capital exponent")     << "2.5E+3"       << false << NumberStatus::Ok               << 2500.0;
    QTest::newRow("trailing point")       << "12."          << false << NumberStatus::Ok               << 12.0;
    QTest::newRow("leading point")        << ".5"           << false << NumberStatus::Ok               << 0.5;
    // Blanks go from the middle of the text as well as from its ends, so a space can group
    // thousands.
    QTest::newRow("blanks are removed")   << " 1 000.5 "    << false << NumberStatus::Ok               << 1000.5;
    QTest::newRow("minus zero is zero")   << "-0"           << false << NumberStatus::Ok               << 0.0;
    QTest::newRow("more digits than fit") << "3.14159265358979323846264338327950288" << false << NumberStatus::Ok << M_PI;
    // The two ends of the range differ: 1e-400 lies below the smallest double and is accepted as
    // 0, while 1e400 in the next case is an error.
    QTest::newRow("below the range is 0") << "1e-400"       << false << NumberStatus::Ok               << 0.0;
    QTest::newRow("beyond the range")     << "1e400"        << false << NumberStatus::Overflow         << 0.0;
    QTest::newRow("inf is no number")     << "inf"          << false << NumberStatus::SyntaxError      << 0.0;
    QTest::newRow("nan is no number")     << "-nan"         << false << NumberStatus::SyntaxError      << 0.0;
    QTest::newRow("hex is no number")     << "0x10"         << false << NumberStatus::SyntaxError      << 0.0;
    QTest::newRow("two signs")            << "+-1"          << false << NumberStatus::SyntaxError      << 0.0;
    QTest::newRow("expression")           << "(1+2)*3"      << false << NumberStatus::Ok               << 9.0;
    QTest::newRow("power")                << "2^10"         << false << NumberStatus::Ok               << 1024.0;
    QTest::newRow("division by zero")     << "1/0"          << false << NumberStatus::CalculationError << 0.0;
    QTest::newRow("root of negative")     << "SQRT(-1)"     << false << NumberStatus::CalculationError << 0.0;
    // The case of the letter decides the status here: a bare "1E" is a calculation error and a
    // bare "1e" a syntax error. As the status picks the message a user reads, both are pinned.
    QTest::newRow("exponent without digits") << "1E"        << false << NumberStatus::CalculationError << 0.0;
    QTest::newRow("lower-case exponent, no digits") << "1e" << false << NumberStatus::SyntaxError      << 0.0;
    QTest::newRow("unknown word")         << "abc"          << false << NumberStatus::SyntaxError      << 0.0;
    QTest::newRow("outside ASCII")        << "\xef\xbc\x91" << false << NumberStatus::SyntaxError      << 0.0;
    // Both factors are valid numbers; only their product, 1e400, leaves the range, so the result
    // of an expression has to be checked as well as its parts.
    QTest::newRow("product overflows")    << "1E200*1E200"  << false << NumberStatus::Overflow         << 0.0;
    QTest::newRow("79 characters")        << seventyNine    << false << NumberStatus::Ok               << 40.0;
    QTest::newRow("80 characters")        << eighty         << false << NumberStatus::TooLong          << 0.0;
    // The length is measured after the blanks are removed: 81 characters with two blanks count as
    // 79 and pass.
    QTest::newRow("80 with blanks is 79") << (seventyNine + u"  "_qs) << false << NumberStatus::Ok     << 40.0;
    QTest::newRow("comma without option") << "0,5"          << false << NumberStatus::SyntaxError      << 0.0;
    QTest::newRow("decimal comma")        << "0,5"          << true  << NumberStatus::Ok               << 0.5;
    QTest::newRow("decimal comma, exponent") << "-1,5e-3"   << true  << NumberStatus::Ok               << -1.5e-3;
    // The option applies inside expressions too, to each number in them and not only to a cell
    // that is one plain number.
    QTest::newRow("decimal comma, expression") << "2*0,25"  << true  << NumberStatus::Ok               << 0.5;
    // A number without a digit never counts as 0, as it does in the main window's boxes.
    QTest::newRow("point alone")          << "."            << false << NumberStatus::NoDigit          << 0.0;
    QTest::newRow("point between blanks") << " . "          << false << NumberStatus::NoDigit          << 0.0;
    QTest::newRow("minus point")          << "-."           << false << NumberStatus::NoDigit          << 0.0;
    QTest::newRow("point in parentheses") << "(.)"          << false << NumberStatus::NoDigit          << 0.0;
    QTest::newRow("point as an argument") << "ABS(.)"       << false << NumberStatus::NoDigit          << 0.0;
    // The rule holds for each number in the text. The 1 has a digit, yet the point after the plus
    // has none, so the whole cell is refused and not read as 1.
    QTest::newRow("point in a sum")       << "1+."          << false << NumberStatus::NoDigit          << 0.0;
    QTest::newRow("decimal comma alone")  << ","            << true  << NumberStatus::NoDigit          << 0.0;
    // clang-format on
}

// The status is compared before the value, so a wrongly classified text is reported as such and
// not as a difference in bits.
void TestPatternRows::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, decimalComma);
    QFETCH(NumberStatus, status);
    QFETCH(double, value);
    const CellNumber number = read_number(text.toStdString(), decimalComma);
    QCOMPARE(number.status, status);
    // Exact: a plain number is the nearest double, and never -0.
    QVERIFY2(sameBits(number.value, value), qPrintable(QString::number(number.value, 'g', 17)));
}

void TestPatternRows::plainNumbersAsFromChars()
{
    // Short decimals take a quicker path than from_chars; both give the nearest double.
    std::mt19937 random(5);
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(random() % 18);
        // The point falls before digit number point, and only half of the time. When point equals
        // digits the loop ends before reaching it, so the text has none. A point is followed by a
        // digit in each case, which keeps the text clear of the no-digit error.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && random() % 2 == 0)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const CellNumber number = read_number(text, false);
        // Adding 0.0 turns the -0.0 that from_chars gives for a text like "-0.00" into +0.0, as
        // read_number must return it, and leaves every other value as it is.
        QVERIFY2(number.ok() && sameBits(number.value, expected + 0.0), text.c_str());
    }
}

void TestPatternRows::fixedFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("half to even, down")  << 0.5      << 0  << "0";
    QTest::newRow("half to even, up")    << 1.5      << 0  << "2";
    // 0.125 and 0.375 are exact in binary, so these are true ties: 12.5 hundredths go down to the
    // even 12, and 37.5 in the next case go up to the even 38.
    QTest::newRow("exact half, 2 places") << 0.125   << 2  << "0.12";
    QTest::newRow("exact half, odd")     << 0.375    << 2  << "0.38";
    QTest::newRow("negative half")       << -0.125   << 2  << "-0.12";
    QTest::newRow("below the half")      << 0.00005  << 4  << "0.0001"; // 5.0000000000000002e-05
    // The sign is dropped when the digits shown are all 0: -0.00004 rounds to zero at four places
    // and must not print as -0.0000.
    QTest::newRow("no minus zero")       << -0.00004 << 4  << "0.0000";
    QTest::newRow("minus zero itself")   << -0.0     << 2  << "0.00";
    QTest::newRow("twelve places")       << 1.0 / 3  << 12 << "0.333333333333";
    // In units of the last place this value is 1e15 * 1e4 = 1e19, far above 2^53, beyond which
    // doubles no longer hold every whole number. Scaling and rounding alone could not be relied on
    // for its digits.
    QTest::newRow("large, slow path")    << 1e15     << 4  << "1000000000000000.0000";
    QTest::newRow("huge")                << -1.5e20  << 1  << "-150000000000000000000.0";
    // clang-format on
}

// The string starts with "x" to show that append_fixed adds to what is there and does not replace
// it. The second call asks for the decimal comma, which may change nothing but the point.
void TestPatternRows::fixedFormat()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    std::string out = "x";
    append_fixed(out, value, decimals, false);
    QCOMPARE(QString::fromStdString(out), u"x"_qs + text);
    out.clear();
    append_fixed(out, value, decimals, true);
    QCOMPARE(QString::fromStdString(out), QString(text).replace(u'.', u','));
}

void TestPatternRows::fixedFormatAsToChars()
{
    // The quick rounding agrees with to_chars (the nearest, exact halves to even) everywhere.
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 200000; ++i) {
        // Zero to twelve places are tried on values from about 1e-6 to 1e9 in size, so both short
        // and long digit strings occur.
        const int decimals = static_cast<int>(random() % 13);
        double value = unit(random) * std::pow(10.0, static_cast<int>(random() % 16) - 6);
        // For 1.234 at two places this gives (123 + 0.5) / 100 = 1.235, whose double lies just
        // beside the tie or on it. A rounding that scales first can land on the wrong side there,
        // and random values alone would seldom come so close.
        if (i % 4 == 0) // right at a half of the last place, give or take the binary rounding
            value = (std::round(value * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
        char buffer[400];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::fixed, decimals);
        std::string expected(buffer, end.ptr);
        // to_chars keeps the minus of a value that rounds to zero, as in "-0.00", and append_fixed
        // does not. The model's sign is erased only when no digit from 1 to 9 is left.
        if (expected.find_first_of("123456789") == std::string::npos && expected[0] == '-')
            expected.erase(0, 1);
        std::string out;
        append_fixed(out, value, decimals, false);
        QVERIFY2(out == expected, qPrintable(QString::fromStdString(out + " " + expected)));
    }
}

// The expected limits are written as sums such as 10 + 0.02 because the test compares bits: the
// rounding of that one addition belongs to the expected value. A min of none means the cell was
// not read as plus/minus notation.
void TestPatternRows::sizeMax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<NumberStatus>("status");
    QTest::addColumn<double>("max");
    QTest::addColumn<std::optional<double>>("min");

    const std::optional<double> none;
    // clang-format off
    QTest::newRow("plus and minus")   << "10+.02-.01"     << false << NumberStatus::Ok << 10 + 0.02 << std::optional(10 - 0.01);
    QTest::newRow("symmetric")        << "10+-.02"        << false << NumberStatus::Ok << 10 + 0.02 << std::optional(10 - 0.02);
    QTest::newRow("symmetric, slash") << "10 +/- .02"     << false << NumberStatus::Ok << 10 + 0.02 << std::optional(10 - 0.02);
    // With one side only, the other limit is the nominal: 10+.02 runs from 10 to 10.02, and 10-.02
    // in the next case from 9.98 to 10.
    QTest::newRow("plus only")        << "10+.02"         << false << NumberStatus::Ok << 10 + 0.02 << std::optional(10.0);
    QTest::newRow("minus only")       << "10-.02"         << false << NumberStatus::Ok << 10.0      << std::optional(10 - 0.02);
    QTest::newRow("decimal comma")    << "10+,02-,01"     << true  << NumberStatus::Ok << 10 + 0.02 << std::optional(10 - 0.01);
    // Each piece is an expression of its own: 5*2 is the nominal 10, .01*2 the upper deviation
    // 0.02 and .01 the lower one.
    QTest::newRow("pieces evaluate")  << "5*2+.01*2-.01"  << false << NumberStatus::Ok << 10 + 0.02 << std::optional(10 - 0.01);
    // Once a cell counts as notation its slashes are removed, so ".02/2" becomes ".022" and the
    // maximum is 10.022, not 10.01. Without a plus or minus the slash still divides, as the case
    // 21/2 shows.
    QTest::newRow("slash is dropped as in a max box") << "10+.02/2" << false << NumberStatus::Ok << 10 + 0.022 << std::optional(10.0);
    // A leading sign does not make a notation, nor does the minus of an exponent in the next case.
    // Taken as notation, -5 would lose its sign to an empty nominal.
    QTest::newRow("plain negative number") << "-5"        << false << NumberStatus::Ok << -5.0      << none;
    QTest::newRow("plain exponent is no notation") << "1.5e-05" << false << NumberStatus::Ok << 1.5e-05 << none;
    QTest::newRow("plain expression") << "2*5"            << false << NumberStatus::Ok << 10.0      << none;
    QTest::newRow("expression divides") << "21/2"         << false << NumberStatus::Ok << 10.5      << none;
    QTest::newRow("bad piece")        << "10+x-.01"       << false << NumberStatus::SyntaxError << 0.0 << none;
    QTest::newRow("piece without a digit") << "10+.-.01"  << false << NumberStatus::NoDigit << 0.0 << none;
    // The plus splits this into "(1" and "1)", and neither is a complete expression. A sum in
    // parentheses is therefore a syntax error in this column, though other numeric cells accept
    // one.
    QTest::newRow("parenthesis split by the notation") << "(1+1)" << false << NumberStatus::SyntaxError << 0.0 << none;
    QTest::newRow("empty")            << ""               << false << NumberStatus::Empty << 0.0    << none;
    // clang-format on
}

void TestPatternRows::sizeMax()
{
    QFETCH(QString, text);
    QFETCH(bool, decimalComma);
    QFETCH(NumberStatus, status);
    QFETCH(double, max);
    QFETCH(std::optional<double>, min);
    const SizeMaxReading reading = read_size_max(text.toStdString(), decimalComma);
    QCOMPARE(reading.max.status, status);
    QVERIFY(sameBits(reading.max.value, max));
    // The presence of a minimum is compared as well as its value, because a minimum reported for a
    // plain number would give the row a lower limit that nobody entered.
    QCOMPARE(reading.notationMin.has_value(), min.has_value());
    if (min)
        QVERIFY(sameBits(*reading.notationMin, *min));
}

void TestPatternRows::bonus_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<double>("bonus");
    QTest::addColumn<Verdict>("verdict");

    // Limits 10.2 to 10.3, tolerance 0.1, position 0.1: any bonus leaves the row passing.
    const QStringList limits{u"size_max=10.3"_qs, u"size_min=10.2"_qs};
    // Builds the cells of one case on the shared limits, so that only the feature, the modifier
    // and the measured size vary.
    const auto row = [&](const char *feature, const char *modifier, const char *size) {
        return limits + QStringList{u"feature="_qs + QString::fromLatin1(feature),
                                    u"modifier="_qs + QString::fromLatin1(modifier),
                                    u"size="_qs + QString::fromLatin1(size)};
    };
    // clang-format off
    QTest::newRow("hole MMC: above the minimum")   << row("hole", "MMC", "10.25") << 10.25 - 10.2 << Verdict::Pass;
    QTest::newRow("pin MMC: below the maximum")    << row("pin",  "MMC", "10.28") << 10.3 - 10.28 << Verdict::Pass;
    QTest::newRow("hole LMC: below the maximum")   << row("hole", "LMC", "10.22") << 10.3 - 10.22 << Verdict::Pass;
    QTest::newRow("pin LMC: above the minimum")    << row("pin",  "LMC", "10.22") << 10.22 - 10.2 << Verdict::Pass;
    QTest::newRow("RFS: none")                     << row("hole", "RFS", "10.25") << 0.0          << Verdict::Pass;
    QTest::newRow("hole MMC at MMC: none")         << row("hole", "MMC", "10.2")  << 0.0          << Verdict::Pass;
    QTest::newRow("pin LMC at LMC: none")          << row("pin",  "LMC", "10.2")  << 0.0          << Verdict::Pass;
    // The raw difference, 10.1 - 10.2, is negative and must not shrink the tolerance, so the bonus
    // stays at 0. The verdict is still Size, since the part is outside its limits.
    QTest::newRow("clamped at 0 below the limits") << row("hole", "MMC", "10.1")  << 0.0          << Verdict::Size;
    // The raw bonus would be 10.5 - 10.2 = 0.3, but it is capped at the width of the limits, 0.1,
    // so an oversized hole cannot buy more position tolerance than the size range allows.
    QTest::newRow("clamped at the size tolerance") << row("hole", "MMC", "10.5")  << 10.3 - 10.2  << Verdict::Size;
    QTest::newRow("pin clamped at 0 above")        << row("pin",  "MMC", "10.5")  << 0.0          << Verdict::Size;
    QTest::newRow("letters and any case")          << row(" PIN ", "m", "10.28")  << 10.3 - 10.28 << Verdict::Pass;
    QTest::newRow("L means LMC")                   << row("Hole", "l", "10.22")   << 10.3 - 10.22 << Verdict::Pass;
    QTest::newRow("S means RFS")                   << row("hole", "S", "10.25")   << 0.0          << Verdict::Pass;
    // No size_min is given: 10.2+.1 supplies both limits, 10.2 and 10.3, and the bonus is taken
    // from the minimum that came out of the notation.
    QTest::newRow("notation gives the limits")     << QStringList{u"size_max=10.2+.1"_qs, u"modifier=MMC"_qs, u"size=10.25"_qs}
                                                                                 << 10.25 - 10.2 << Verdict::Pass;
    // clang-format on
}

void TestPatternRows::bonus()
{
    QFETCH(QStringList, cells);
    QFETCH(double, bonus);
    QFETCH(Verdict, verdict);
    const RowResult row = evaluate(cells);
    QCOMPARE(row.verdict, verdict);
    // QCOMPARE on doubles allows a relative difference of about 1e-12, so last-digit rounding does
    // not matter here. Against an expected 0 that margin vanishes, and a clamped bonus has to be
    // exactly 0.
    QCOMPARE(row.bonus, bonus);
    QCOMPARE(row.allowed, 0.1 + bonus);
    // The bonus enlarges the composite frame's zone too.
    const RowResult composite = evaluate(cells + QStringList{u"fit_tolerance=0.05"_qs});
    QCOMPARE(composite.fitAllowed(), 0.05 + bonus);
}

void TestPatternRows::verdicts_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<double>("position");
    QTest::addColumn<std::optional<double>>("used");

    const std::optional<double> none;
    // clang-format off
    QTest::newRow("position equal to the tolerance passes") << QStringList{}  << Verdict::Pass << 0.1 << std::optional(100.0);
    QTest::newRow("2e-9 above fails")   << QStringList{u"tolerance=0.099999998"_qs} << Verdict::Fail << 0.1 << std::optional(100 * 0.1 / 0.099999998);
    // The position is above this tolerance by 5e-10 and passes, while the case before is above by
    // 2e-9 and fails; the two hold the slack between those bounds.
    QTest::newRow("within 1e-9 passes") << QStringList{u"tolerance=0.0999999995"_qs} << Verdict::Pass << 0.1 << std::optional(100 * 0.1 / 0.0999999995);
    // With nothing allowed there is no share to state, so used stays empty instead of dividing by
    // 0. The verdict still depends on the position: 0 passes, and 0.1 in the next case fails.
    QTest::newRow("zero tolerance, on place") << QStringList{u"tolerance=0"_qs, u"mx=10"_qs, u"my=20"_qs} << Verdict::Pass << 0.0 << none;
    QTest::newRow("zero tolerance, off") << QStringList{u"tolerance=0"_qs} << Verdict::Fail << 0.1 << none;
    // The case gives no modifier, so the row is RFS and earns no bonus, but limits and a size
    // together are checked all the same.
    QTest::newRow("size checked at RFS") << QStringList{u"size_max=5"_qs, u"size_min=4"_qs, u"size=5.1"_qs} << Verdict::Size << 0.1 << std::optional(100.0);
    QTest::newRow("size on its limit")   << QStringList{u"size_max=5"_qs, u"size_min=4"_qs, u"size=4.0000000005"_qs} << Verdict::Pass << 0.1 << std::optional(100.0);
    QTest::newRow("size 1e-8 below")     << QStringList{u"size_max=5"_qs, u"size_min=4"_qs, u"size=3.99999999"_qs} << Verdict::Size << 0.1 << std::optional(100.0);
    QTest::newRow("size on its upper limit") << QStringList{u"size_max=5"_qs, u"size_min=4"_qs, u"size=5.0000000005"_qs} << Verdict::Pass << 0.1 << std::optional(100.0);
    QTest::newRow("size 2e-9 above")     << QStringList{u"size_max=5"_qs, u"size_min=4"_qs, u"size=5.000000002"_qs} << Verdict::Size << 0.1 << std::optional(100.0);
    QTest::newRow("size without limits is no check") << QStringList{u"size=99"_qs} << Verdict::Pass << 0.1 << std::optional(100.0);
    // Only the verdict is taken over by the size. The position is still worked out, and used
    // reports 100 * 0.1 / 0.01 = 1000 percent.
    QTest::newRow("size out beats position out") << QStringList{u"tolerance=0.01"_qs, u"size_max=5"_qs, u"size_min=4"_qs, u"size=6"_qs} << Verdict::Size << 0.1 << std::optional(1000.0);
    // The same expression stands on both sides, so it cancels and leaves 0.03 in x. The case tests
    // that location cells are evaluated, not the value of the cosine.
    QTest::newRow("expressions for the location") << QStringList{u"x=50*COS(60)"_qs, u"mx=50*COS(60)+0.03"_qs, u"y=0"_qs, u"my=.04"_qs} << Verdict::Pass << 0.1 << std::optional(100.0);
    // clang-format on
}

void TestPatternRows::verdicts()
{
    QFETCH(QStringList, cells);
    QFETCH(Verdict, verdict);
    QFETCH(double, position);
    QFETCH(std::optional<double>, used);
    const RowResult row = evaluate(cells);
    QCOMPARE(row.verdict, verdict);
    // Fail and Size are outcomes and not errors, so they leave the message empty; the caller reads
    // the verdict for them.
    QVERIFY(row.message.empty());
    QVERIFY(std::fabs(row.position - position) < 1e-12);
    // The position is worked out again from the row's own dx and dy, which ties the three reported
    // fields together whatever the table expects.
    QCOMPARE(row.position, 2 * std::sqrt(row.dx * row.dx + row.dy * row.dy));
    QCOMPARE(row.used.has_value(), used.has_value());
    if (used)
        QVERIFY(std::fabs(*row.used - *used) < 1e-9);
}

void TestPatternRows::errors_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<Column>("column");
    QTest::addColumn<QString>("message");

    // 40 digits, a plus and 39 digits make 80 characters, one over the limit. Either number alone
    // would be accepted.
    const QString longText =
        QString(u"1"_qs).repeated(40) + u"+"_qs + QString(u"1"_qs).repeated(39);
    // clang-format off
    QTest::newRow("required cell empty")     << QStringList{u"tolerance="_qs}          << false << Column::Tolerance << "tolerance: empty, but a value is required";
    QTest::newRow("negative tolerance")      << QStringList{u"tolerance=-0.1"_qs}      << false << Column::Tolerance << "tolerance: negative";
    QTest::newRow("unknown feature")         << QStringList{u"feature=cone"_qs}        << false << Column::Feature   << "feature: not hole, pin, slot or tab";
    // MMB is refused here because the row is a feature of the pattern. The datum rows further down
    // use the same word and get past this check to errors in other columns.
    QTest::newRow("unknown modifier")        << QStringList{u"modifier=MMB"_qs}        << false << Column::Modifier  << "modifier: not RFS, MMC or LMC";
    QTest::newRow("MMC without size_max")    << QStringList{u"modifier=MMC"_qs, u"size_min=1"_qs, u"size=1"_qs} << false << Column::SizeMax << "size_max: needed for MMC";
    QTest::newRow("LMC without size_min")    << QStringList{u"modifier=LMC"_qs, u"size_max=1"_qs, u"size=1"_qs} << false << Column::SizeMin << "size_min: needed for LMC";
    QTest::newRow("MMC without size")        << QStringList{u"modifier=MMC"_qs, u"size_max=2"_qs, u"size_min=1"_qs} << false << Column::Size << "size: needed for MMC";
    QTest::newRow("notation and a minimum")  << QStringList{u"size_max=10+.1"_qs, u"size_min=9.9"_qs} << false << Column::SizeMin << "size_min: must be empty when size_max holds the plus/minus notation";
    // Swapped limits are reported on size_min, not on size_max, so the message and the marked cell
    // agree on where to look.
    QTest::newRow("minimum above maximum")   << QStringList{u"size_max=9"_qs, u"size_min=10"_qs} << false << Column::SizeMin << "size_min: above size_max";
    QTest::newRow("bad notation piece")      << QStringList{u"size_max=10+.1-x"_qs}    << false << Column::SizeMax   << "size_max: syntax error";
    QTest::newRow("calculation error")       << QStringList{u"x=1/0"_qs}               << false << Column::X         << "x: calculation error";
    QTest::newRow("syntax error")            << QStringList{u"y=12mm"_qs}              << false << Column::Y         << "y: syntax error";
    QTest::newRow("overflow")                << QStringList{u"mx=1E200*1E200"_qs}      << false << Column::Mx        << "mx: beyond the range of numbers";
    QTest::newRow("plain number overflows")  << QStringList{u"my=1e999"_qs}            << false << Column::My        << "my: beyond the range of numbers";
    QTest::newRow("text too long")           << QStringList{u"my="_qs + longText}      << false << Column::My        << "my: longer than 79 characters";
    QTest::newRow("negative fit tolerance")  << QStringList{u"fit_tolerance=-.01"_qs}  << false << Column::FitTolerance << "fit_tolerance: negative";
    QTest::newRow("negative shift")          << QStringList{u"max_shift=-1"_qs}        << false << Column::MaxShift  << "max_shift: negative";
    QTest::newRow("bad shift")               << QStringList{u"max_shift=?"_qs}         << false << Column::MaxShift  << "max_shift: syntax error";
    QTest::newRow("comma without the option") << QStringList{u"mx=10,03"_qs}           << false << Column::Mx        << "mx: syntax error";
    // The columns are checked in a fixed order, whatever order the pairs are given in: my and size
    // are bad too, but the tolerance comes first and is the one reported. The next case puts the
    // feature before the tolerance.
    QTest::newRow("first bad column counts") << QStringList{u"my=?"_qs, u"tolerance=-1"_qs, u"size=?"_qs} << false << Column::Tolerance << "tolerance: negative";
    QTest::newRow("feature before tolerance") << QStringList{u"tolerance=?"_qs, u"feature=x"_qs} << false << Column::Feature << "feature: not hole, pin, slot or tab";
    // Each coordinate fits a double, but mx - x would be 2e308 and overflow to infinity. The limit
    // on single cells stops such a row before any subtraction.
    QTest::newRow("coordinate beyond 1e100") << QStringList{u"x=-1e308"_qs, u"mx=1e308"_qs} << false << Column::X    << "x: beyond 1e100";
    // Numbers beyond any drawing: sizes below 0, and any number beyond the 1e100 the fits take.
    QTest::newRow("size_max of 1e300")       << QStringList{u"modifier=MMC"_qs, u"size_max=1e300"_qs, u"size_min=1"_qs, u"size=1"_qs} << false << Column::SizeMax << "size_max: beyond 1e100";
    // This is the next double above 1e100, so the limit has no slack. 1e100 itself is accepted, as
    // tinyAndHugeNumbers_data shows.
    QTest::newRow("size_max just beyond")    << QStringList{u"size_max=1.0000000000000002e100"_qs} << false << Column::SizeMax << "size_max: beyond 1e100";
    QTest::newRow("tolerance of 1e300")      << QStringList{u"tolerance=1e300"_qs}     << false << Column::Tolerance << "tolerance: beyond 1e100";
    QTest::newRow("negative coordinate")     << QStringList{u"my=-1e101"_qs}           << false << Column::My        << "my: beyond 1e100";
    QTest::newRow("fit_tolerance of 1e300")  << QStringList{u"fit_tolerance=1e300"_qs} << false << Column::FitTolerance << "fit_tolerance: beyond 1e100";
    QTest::newRow("negative size limits")    << QStringList{u"modifier=MMC"_qs, u"size_max=-1"_qs, u"size_min=-2"_qs, u"size=-1.5"_qs} << false << Column::SizeMax << "size_max: negative";
    QTest::newRow("negative size_min")       << QStringList{u"modifier=LMC"_qs, u"size_max=1"_qs, u"size_min=-0.5"_qs, u"size=0.5"_qs} << false << Column::SizeMin << "size_min: negative";
    QTest::newRow("negative size")           << QStringList{u"modifier=MMC"_qs, u"size_max=1"_qs, u"size_min=0"_qs, u"size=-0.5"_qs} << false << Column::Size << "size: negative";
    // The notation gives 0.3 and -0.1. The error goes to size_max because that cell produced the
    // negative minimum and size_min is empty.
    QTest::newRow("notation below 0")        << QStringList{u"modifier=MMC"_qs, u"size_max=0.1+-0.2"_qs, u"size=0.05"_qs} << false << Column::SizeMax << "size_max: its minimum is negative";
    QTest::newRow("datum boundary of 1e300") << QStringList{u"datum=B"_qs, u"modifier=MMB"_qs, u"boundary=1e300"_qs, u"size=10"_qs} << false << Column::Boundary << "boundary: beyond 1e100";
    QTest::newRow("datum size_max of 1e300") << QStringList{u"datum=B"_qs, u"modifier=MMB"_qs, u"size_max=1e300"_qs, u"size_min=10"_qs, u"size=10"_qs} << false << Column::SizeMax << "size_max: beyond 1e100";
    QTest::newRow("datum negative limits")   << QStringList{u"datum=B"_qs, u"modifier=MMB"_qs, u"size_max=-1"_qs, u"size_min=-2"_qs, u"size=-1.5"_qs} << false << Column::SizeMax << "size_max: negative";
    QTest::newRow("datum negative size")     << QStringList{u"datum=B"_qs, u"modifier=MMB"_qs, u"boundary=0"_qs, u"size=-1"_qs} << false << Column::Size << "size: negative";
    QTest::newRow("datum direction 1e300")   << QStringList{u"datum=B"_qs, u"feature=slot"_qs, u"direction=1e300"_qs} << false << Column::Direction << "direction: beyond 1e100";
    QTest::newRow("missing measurement")     << QStringList{u"mx=."_qs}                << false << Column::Mx        << "mx: a number without a digit";
    // The sign and the parentheses make this an expression, so the no-digit rule has to hold
    // behind them too. Read as 0, it would pass for a zero tolerance.
    QTest::newRow("tolerance without digit") << QStringList{u"tolerance=-(.)"_qs}      << false << Column::Tolerance << "tolerance: a number without a digit";
    // clang-format on
}

void TestPatternRows::errors()
{
    QFETCH(QStringList, cells);
    QFETCH(bool, decimalComma);
    QFETCH(Column, column);
    QFETCH(QString, message);
    const RowResult row = evaluate(cells, decimalComma);
    QCOMPARE(row.verdict, Verdict::Error);
    QCOMPARE(row.errorColumn, column);
    QCOMPARE(QString::fromStdString(row.message), message);
    // A row in error gives no share of its tolerance, so an invalid row cannot show a percentage
    // beside its message.
    QVERIFY(!row.used);
}

void TestPatternRows::defaults()
{
    // Absent and empty cells take their defaults: a hole, RFS, the tolerance for the fit and no
    // maximum shift.
    const RowResult row = evaluate({u"feature="_qs, u"modifier="_qs});
    QCOMPARE(row.verdict, Verdict::Pass);
    QCOMPARE(row.feature, Feature::Hole);
    QCOMPARE(row.modifier, Modifier::Rfs);
    // fitTolerance is filled from the tolerance when its own cell is empty, and ownFitTolerance
    // tells the two origins apart. Code that needs to know whether a composite tolerance was
    // entered has to ask the flag, not the value.
    QCOMPARE(row.fitTolerance, 0.1);
    QVERIFY(!row.ownFitTolerance);
    QVERIFY(!row.maxShift);
    QVERIFY(!row.size && !row.sizeMin && !row.sizeMax);

    // A pattern's maximum shift is read even from a row that is an error for another reason.
    const RowResult bad = evaluate({u"x=?"_qs, u"max_shift=0.2"_qs});
    QCOMPARE(bad.verdict, Verdict::Error);
    QCOMPARE(bad.maxShift, std::optional(0.2));

    // The expression path gives exactly what an input box of the main window gives.
    const RowResult trig = evaluate({u"x=50*COS(60)"_qs, u"mx=50*COS(60)"_qs});
    // Compared bit by bit, so the cell reader must hand the expression to the same parser and may
    // not round or adjust what comes back.
    QVERIFY(sameBits(trig.x, evaluator(u"50*COS(60)")));
}

void TestPatternRows::tinyAndHugeNumbers_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<double>("position");
    QTest::addColumn<Verdict>("verdict");

    // clang-format off
    // A zone of 1e-300: the squares of the deviations would underflow to a position of 0.
    QTest::newRow("1e-300, 2 times off in x")   << QStringList{u"tolerance=1e-300"_qs, u"x=0"_qs, u"y=0"_qs, u"mx=1e-300"_qs, u"my=0"_qs}      << 2e-300 << Verdict::Fail;
    QTest::newRow("1e-300, 3 times off in y")   << QStringList{u"tolerance=1e-300"_qs, u"x=0"_qs, u"y=0"_qs, u"mx=0"_qs, u"my=-1.5e-300"_qs}   << 3e-300 << Verdict::Fail;
    // hypot(0.75, 1) is 1.25, so the position is 2.5e-300. Both deviations count here, which a
    // shortcut for a single axis would miss.
    QTest::newRow("1e-300, 2.5 times, diagonal") << QStringList{u"tolerance=1e-300"_qs, u"x=0"_qs, u"y=0"_qs, u"mx=0.75e-300"_qs, u"my=1e-300"_qs} << 2.5e-300 << Verdict::Fail;
    QTest::newRow("1e-300, inside")             << QStringList{u"tolerance=1e-300"_qs, u"x=0"_qs, u"y=0"_qs, u"mx=0.3e-300"_qs, u"my=0.4e-300"_qs} << 1e-300 << Verdict::Pass;
    // The size lies 1e-300 above the minimum of 0, so the bonus doubles what is allowed to 2e-300,
    // exactly the position. If the bonus were lost to rounding, the row would fail.
    QTest::newRow("MMC bonus of 1e-300")        << QStringList{u"tolerance=1e-300"_qs, u"modifier=MMC"_qs, u"size_max=1"_qs, u"size_min=0"_qs, u"size=1e-300"_qs, u"x=0"_qs, u"y=0"_qs, u"mx=1e-300"_qs, u"my=0"_qs} << 2e-300 << Verdict::Pass;
    // The edge of the range is accepted.
    QTest::newRow("coordinates at 1e100")       << QStringList{u"x=1e100"_qs, u"y=-1e100"_qs, u"mx=1e100"_qs, u"my=-1e100"_qs}               << 0.0    << Verdict::Pass;
    QTest::newRow("size limits at 1e100")       << QStringList{u"tolerance=1e100"_qs, u"modifier=MMC"_qs, u"size_max=1e100"_qs, u"size_min=0"_qs, u"size=1e100"_qs} << 0.1 << Verdict::Pass;
    // Both limits are 0, so the size tolerance and the bonus are 0 as well. The checks refuse
    // sizes below 0 but not 0 itself.
    QTest::newRow("size limits at 0")           << QStringList{u"modifier=MMC"_qs, u"size_max=0"_qs, u"size_min=0"_qs, u"size=0"_qs}        << 0.1    << Verdict::Pass;
    // clang-format on
}

// Positions of deviations near the smallest numbers and the largest the cells take.
void TestPatternRows::tinyAndHugeNumbers()
{
    QFETCH(QStringList, cells);
    QFETCH(double, position);
    QFETCH(Verdict, verdict);
    const RowResult row = evaluate(cells);
    // Comparing the message first makes an unexpected error show its text, instead of only a
    // verdict that does not match.
    QCOMPARE(QString::fromStdString(row.message), QString());
    QCOMPARE(row.verdict, verdict);
    // The margin is relative to the expected position, since a fixed 1e-12 would accept any value
    // near 1e-300. Where 0 is expected the margin is 0 too, and the position must be exact.
    QVERIFY2(std::fabs(row.position - position) <= 1e-12 * position,
             qPrintable(QString::number(row.position, 'g', 17)));
}

// A row's position against a model in long double (whose exponent reaches far below 1e-300, so
// its squares cannot underflow) over deviations and coordinates from 1e-300 to 1e99, and the
// verdict against tolerances half and one and a half times the model's position.
void TestPatternRows::positionWithoutUnderflow()
{
    std::mt19937_64 random(20261218);
    // 99 is the highest exponent that keeps every cell inside the limit of 1e100: the largest
    // tolerance tried is about 1.5 * 2.83e99 = 4.2e99, and a measured coordinate stays below 2e99.
    std::uniform_int_distribution<int> exponent(-300, 99);
    std::uniform_real_distribution<double> unit(-1, 1);
    // to_chars without a precision writes the shortest text that reads back as the same double, so
    // the row works on exactly the numbers the model uses.
    const auto text = [](double value) {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        return QString::fromLatin1(buffer, end - buffer);
    };
    for (int i = 0; i < 20000; ++i) {
        // Coordinates of one magnitude, deviations of another not above it.
        const int large = exponent(random);
        const int small = std::uniform_int_distribution<int>(-300, large)(random);
        const double scale = std::pow(10.0, large), deviation = std::pow(10.0, small);
        const double x = unit(random) * scale, y = unit(random) * scale;
        const double mx = x + unit(random) * deviation, my = y + unit(random) * deviation;
        // The model starts from the rounded mx and x, not from the deviation that was drawn. When
        // the coordinates are far larger than the deviation, the addition above changes or
        // swallows it, and the row can only see what is left.
        const long double dx = static_cast<long double>(mx) - x;
        const long double dy = static_cast<long double>(my) - y;
        const long double model = 2 * std::sqrt(dx * dx + dy * dy);
        if (model < 1e-290L)
            continue; // a deviation among the subnormal numbers, which have fewer digits
        for (const double factor : {0.5, 1.5}) {
            const double tolerance = static_cast<double>(model * factor);
            if (!(tolerance > 0))
                continue;
            const RowResult row =
                evaluate({u"tolerance="_qs + text(tolerance), u"x="_qs + text(x),
                          u"y="_qs + text(y), u"mx="_qs + text(mx), u"my="_qs + text(my)});
            const QString where = QStringLiteral("case %1: x %2 y %3 mx %4 my %5 tolerance %6")
                                      .arg(i)
                                      .arg(text(x), text(y), text(mx), text(my), text(tolerance));
            QVERIFY2(!row.error(), qPrintable(where + u' ' + QString::fromStdString(row.message)));
            // The deviations are rounded to double once, hypot by at most an ulp.
            QVERIFY2(std::fabs(row.position - model) <= 4 * DBL_EPSILON * model,
                     qPrintable(where + u" position "_qs + text(row.position)));
            // The factors keep the tolerance well away from the position, at about 200 and 67
            // percent used, so neither rounding nor the slack at the limit can turn the verdict.
            QCOMPARE(row.verdict, factor < 1 ? Verdict::Fail : Verdict::Pass);
        }
    }
}

// The compact index of a million parts' keys (pattern/KeyIndex.h) numbers texts as a map from
// each text to its order of first appearance does: empty texts, texts with every byte, texts
// longer than its blocks, and many repeats, in a seeded random order.
void TestPatternRows::keyIndexAgainstAMap()
{
    std::mt19937 random(25);
    KeyIndex index;
    std::map<std::string, std::size_t> model;
    std::vector<std::string> texts;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        // Kinds 0 to 39 repeat an earlier text, 40 to 44 draw up to 300 bytes and the rest up to
        // 12. Length 0 is possible, which covers the empty text.
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        if (i == 1 || i == 150000) { // beyond a block: a new one, then the same again
            text.assign((std::size_t(1) << 24) + 100, 'k');
        } else if (kind < 40 && !texts.empty()) {
            text = texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(random)];
        } else {
            const int length = std::uniform_int_distribution<int>(0, kind < 45 ? 300 : 12)(random);
            for (int c = 0; c < length; ++c)
                text.push_back(
                    static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random)));
        }
        // model.size() is read before the insertion, so a new text gets the count of those before
        // it: 0, then 1. For a known text emplace changes nothing and known points to its first
        // number.
        const auto [known, added] = model.emplace(text, model.size());
        if (added)
            texts.push_back(text);
        QCOMPARE(index.find_or_add(text), known->second);
    }
    QCOMPARE(index.size(), model.size());
    // Reading every text back after the last insertion shows that the early ones were not moved or
    // overwritten as the index grew, the very long one among them.
    for (const auto &[text, number] : model)
        QVERIFY(index.text(number) == text);
}

QTEST_GUILESS_MAIN(TestPatternRows)
#include "tst_pattern_rows.moc"
