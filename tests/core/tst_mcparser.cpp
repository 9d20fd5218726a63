// SPDX-License-Identifier: MIT
// The expression evaluator: values and status codes for well-formed texts, syntax errors,
// calculation errors, the length and depth limits, and the overflow error.
#include "evaluator/MCPARSER.h"

#include <QTest>

#include <atomic>
#include <bit>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using MCPARSER::FloatingPointOverflow;
using MCPARSER::parsew;

namespace {

// The 8-bit text Parse reads: the blanks removed, every character outside ASCII a byte that
// starts no token.
std::string eightBit(std::u16string_view text)
{
    std::string out;
    for (char16_t c : MCPARSER::strip_spaces(text))
        out.push_back(c < 0x80 ? static_cast<char>(c) : '\x80');
    return out;
}

std::u16string repeated(std::u16string_view piece, int times)
{
    std::u16string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// n ones joined by "+".
std::u16string onesSum(int n)
{
    return u"1" + repeated(u"+1", n - 1);
}

// Compares doubles bit for bit, so that 18.000000000000004 differs from 18 and -0 from 0.
qint64 bits(double value)
{
    return std::bit_cast<qint64>(value);
}

} // namespace

class TestMcparser : public QObject
{
    Q_OBJECT

private slots:
    void evaluates_data();
    void evaluates();
    void overflowRaises_data();
    void overflowRaises();
    void callAfterOverflowStartsAfresh();
    void threadsEvaluateAtOnce();
    void bareNumbersRefused_data();
    void bareNumbersRefused();
};

void TestMcparser::evaluates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("status");

    auto row = [](const char *name, std::u16string_view text, double value, int status) {
        QTest::newRow(name) << QString::fromStdU16String(std::u16string(text)) << value << status;
    };

    // Empty texts and blanks
    row("empty text", u"", 0, 0);
    row("blanks only", u"   ", 0, 0);
    row("blank between digits", u"1 2", 12, 1);
    row("blank inside a function name", u"SQ RT(4)", 2, 1);
    row("blanks around operators", u" 1 + 2 ", 3, 1);
    row("tab is no blank", u"1\t+2", 0, 0);
    row("no-break space is no blank", u"1\u00a0+2", 0, 0);

    // Numbers
    row("lone point is 0.", u".", 0, 1);
    row("trailing point", u"5.", 5, 1);
    row("leading point", u".5", 0.5, 1);
    row("negated leading point", u"-.5", -0.5, 1);
    row("leading point after an operator", u"1+.5", 1.5, 1);
    row("leading point after a parenthesis", u"(.25)", 0.25, 1);
    row("point then exponent", u"1.E2", 100, 1);
    row("second point starts a second number", u"1.2.3", 0, 0);
    row("double point", u"1..5", 0, 0);
    row("exponent", u"2E5", 200000, 1);
    row("exponent with plus", u"2E+5", 200000, 1);
    row("negative exponent", u"2E-5", 0.00002, 1);
    row("exponent with a leading zero", u"1E05", 100000, 1);
    row("three exponent digits at most", u"1E0005", 0, 0);
    row("lower-case e", u"2e5", 0, 0);
    row("exponent without digits", u"1E", 0, 5);
    row("exponent sign without digits", u"1E+", 0, 5);
    row("negative exponent sign without digits", u"1E-", 0, 5);
    row("unconvertible number then an operator", u"1E*3", 0, 5);
    row("underflow is 0", u"1E-400", 0, 1);
    row("subnormal", u"1E-310", 1e-310, 1);
    row("largest double", u"1.7976931348623157E308", 1.7976931348623157e308, 1);
    // Conversion is correctly rounded, whether the digits fit an exact shortcut or not.
    row("one tenth", u"0.1", 0.1, 1);
    row("many fraction digits", u"3.14159265358979323846264338327950288", 3.141592653589793, 1);
    row("2^53 + 1 ties to even", u"9007199254740993", 9007199254740992.0, 1);
    row("30 digits", u"123456789012345678901234567890", 1.2345678901234568e29, 1);
    row("1E22 is exact", u"1E22", 1e22, 1);
    row("1E23 is not", u"1E23", 1e23, 1);
    row("fraction with an exponent", u"1.5E-7", 1.5e-7, 1);
    row("zero with a huge exponent", u"0E999", 0, 1);
    row("many digits towards a subnormal",
        u"1000000000000000000000000000000000000000000000000000000000000000000000000E-390", 1e-318,
        1);
    row("many fraction digits towards underflow",
        u"0.00000000000000000000000000000000000000000000000000000000000000000001E-300", 0, 1);
    row("comma", u"1,5", 0, 0);
    row("colon", u"3:4", 0, 0);
    row("character outside ASCII", u"1+\u00e9", 0, 0);

    // Operators, precedence and grouping
    row("product before sum", u"1+2*3", 7, 1);
    row("quotients group from the left", u"8/4/2", 1, 1);
    row("differences group from the left", u"10-4-3", 3, 1);
    row("powers group from the right", u"2^3^2", 512, 1);
    row("power before product, exactly 18", u"2*3^2", 18, 1);
    row("power of zero", u"2^0", 1, 1);
    row("negative exponent of a power", u"2^-2", 0.25, 1);
    row("unary minus binds tighter than power", u"-2^2", 0, 5);
    row("negative base", u"(0-2)^2", 0, 5);
    row("zero base", u"0^2", 0, 5);
    row("minus a power", u"0-2^2", -4, 1);
    row("unary minus after times", u"2*-3", -6, 1);
    row("unary minus after minus", u"2--3", 5, 1);
    row("unary minus after a parenthesis", u"(-3)", -3, 1);
    row("negated call", u"-SQRT(4)", -2, 1);
    row("three minus signs", u"2---3", 0, 0);
    row("double unary minus", u"--3", 0, 0);
    row("no unary plus", u"+3", 0, 0);
    row("parentheses", u"(1+2)*3", 9, 1);

    // Syntax errors
    row("unclosed parenthesis", u"(1", 0, 0);
    row("unopened parenthesis", u"1)", 0, 0);
    row("no implicit multiplication", u"2(3)", 0, 0);
    row("trailing operator", u"1+", 0, 0);
    row("unclosed call", u"SIN(30", 0, 0);
    row("two numbers", u"1(2)", 0, 0);
    row("two operators", u"1*/2", 0, 0);

    // Functions
    row("square root", u"SQRT(9)", 3, 1);
    row("square", u"SQR(3)", 9, 1);
    row("absolute value", u"ABS(-2.5)", 2.5, 1);
    row("lower-case name", u"sqrt(9)", 0, 0);
    row("mixed-case name", u"Sqrt(9)", 0, 0);
    row("name without parenthesis", u"SQRT9", 0, 0);
    row("name as a prefix", u"SINE(30)", 0, 0);
    row("unknown name", u"FIX(2.5)", 0, 0);
    row("unknown word", u"PI", 0, 0);
    row("square root of a negative", u"SQRT(-1)", 0, 5);
    row("logarithm of zero", u"LN(0)", 0, 5);
    row("logarithm of a negative", u"LN(-1)", 0, 5);
    row("logarithm of one", u"LN(1)", 0, 1);
    row("exponential at 88", u"EXP(88)", 1.6516362549940018e38, 1);
    row("exponential at -88", u"EXP(-88)", 6.054601895401186e-39, 1);
    row("exponential above 88", u"EXP(88.1)", 0, 5);
    row("exponential below -88", u"EXP(-88.5)", 0, 5);
    row("power 10^38", u"10^38", 1e38, 1);
    row("power 10^-38", u"10^-38", 1e-38, 1);
    row("power 10^39", u"10^39", 0, 5);
    row("power 10^-39", u"10^-39", 0, 5);
    row("square at the limit", u"SQR(1E18)", 1e36, 1);
    row("square beyond the limit", u"SQR(1.1E18)", 0, 5);
    row("round half down to even", u"ROUND(2.5)", 2, 1);
    row("round half up to even", u"ROUND(3.5)", 4, 1);
    row("round negative half to even", u"ROUND(-2.5)", -2, 1);
    row("round a half to zero", u"ROUND(0.5)", 0, 1);
    row("round below a half", u"ROUND(2.4999)", 2, 1);
    row("round a small negative to +0", u"ROUND(-0.4)", 0, 1);
    row("truncate a negative", u"TRUNC(-2.7)", -2, 1);
    row("truncate toward zero", u"TRUNC(2.999)", 2, 1);
    row("truncate a small negative to +0", u"TRUNC(-0.5)", 0, 1);
    row("round at the limit", u"ROUND(1E9)", 1e9, 1);
    row("round beyond the limit", u"ROUND(1000000000.5)", 0, 5);
    row("truncate beyond the limit", u"TRUNC(-1000000001)", 0, 5);
    // The degree factor is 57.2957795131, not 180/pi, and the work is done in extended
    // precision: these are not 0.5, 0.5 and 45.
    row("sine in degrees", u"SIN(30)", 0.49999999999986006, 1);
    row("cosine in degrees", u"COS(60)", 0.5000000000002799, 1);
    row("arc tangent in degrees", u"ATAN(1)", 45.000000000013884, 1);
    row("sine over the root", u"SQRT(2)/2", 0.7071067811865476, 1);

    // Calculation errors
    row("division by zero", u"1/0", 0, 5);
    row("zero by zero", u"0/0", 0, 5);
    row("calculation error does not stop the parse", u"1/0+2", 0, 5);
    row("syntax error decides over calculation error", u"1/0+", 0, 0);
    row("syntax error after a calculation error", u"1/0)", 0, 0);
    // The failing rule carries on its right operand (the divisor 0, the argument -1): no
    // overflow follows.
    row("carried divisor cannot overflow", u"1/0*1E308*10", 0, 5);
    row("carried argument cannot overflow", u"SQRT(-1)*1E308", 0, 5);

    // Length: only the first 79 characters are read.
    row("81 characters", onesSum(41), 40, 1); // the first 79 are 40 ones
    row("79 characters", onesSum(40), 40, 1);
    // "0" put in front makes 80 characters: the trailing "+" falls off.
    row("leading point pushes the last character out", u".5" + repeated(u"+1", 38) + u"+", 38.5, 1);
    row("blanks do not count", repeated(u" ", 100) + u"1+2", 3, 1);

    // Depth: 20 stack entries, the start entry included.
    row("17 nested parentheses", repeated(u"(", 17) + u"1" + repeated(u")", 17), 1, 1);
    row("18 nested parentheses", repeated(u"(", 18) + u"1" + repeated(u")", 18), 0, 0);
    row("8 nested calls", repeated(u"ABS(", 8) + u"1" + repeated(u")", 8), 1, 1);
    row("9 nested calls", repeated(u"ABS(", 9) + u"1" + repeated(u")", 9), 0, 0);
    row("chain of 9 powers", u"1" + repeated(u"^1", 9), 1, 1);
    row("chain of 10 powers", u"1" + repeated(u"^1", 10), 0, 0);
    // The parse stops at the 21st "(" before it reads the number.
    row("number after a full stack is not read", repeated(u"(", 21) + u"1E999", 0, 0);
    // The parse stops at the first token, before it reads the number.
    row("number after a leading plus is not read", u"+1E999", 0, 0);
}

void TestMcparser::evaluates()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(int, status);

    const std::u16string text16 = text.toStdU16String();
    std::int16_t parseStatus = -1;
    const double parsed = MCPARSER::Parse(eightBit(text16), parseStatus);
    QCOMPARE(int(parseStatus), status);
    QCOMPARE(bits(parsed), bits(value));
    QCOMPARE(bits(parsew(text16)), bits(value));
}

void TestMcparser::overflowRaises_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("number beyond range") << QStringLiteral("1E999");
    QTest::newRow("number just beyond range") << QStringLiteral("2E308");
    QTest::newRow("largest double rounded up") << QStringLiteral("1.7976931348623159E308");
    QTest::newRow("product") << QStringLiteral("1E200*1E200");
    QTest::newRow("quotient") << QStringLiteral("1E300/1E-10");
    QTest::newRow("sum") << QStringLiteral("1E308+1E308");
    QTest::newRow("difference") << QStringLiteral("-1E308-1E308");
    // The failing rule carries on the argument 1000, the exponent 400, the argument 1E300.
    QTest::newRow("value carried after exponential error") << QStringLiteral("EXP(1000)*1E306");
    QTest::newRow("value carried after power error") << QStringLiteral("10^400*1E306");
    QTest::newRow("value carried after round error") << QStringLiteral("ROUND(1E300)*1E10");
    // The tokenizer reads the number when the parse comes to it, before the syntax error.
    QTest::newRow("number read before a syntax error") << QStringLiteral("1 1E999");
    QTest::newRow("number after an operator") << QStringLiteral("1+1E999");
    // A shift whose push fails still reads the next token.
    QTest::newRow("number read by a failed shift") << QString(20, u'(') + QStringLiteral("1E999");
    // Bad characters after a complete operand let pending rules compute first.
    QTest::newRow("product before a bad character") << QStringLiteral("1E200*1E200:");
}

void TestMcparser::overflowRaises()
{
    QFETCH(QString, text);
    try {
        parsew(text.toStdU16String());
        QFAIL("no overflow error");
    } catch (const FloatingPointOverflow &error) {
        QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("Floating point overflow"));
    }
}

// An overflow leaves the parse midway (stack half full, text half read); the next call must not
// see any of it.
void TestMcparser::callAfterOverflowStartsAfresh()
{
    QVERIFY_THROWS_EXCEPTION(FloatingPointOverflow, parsew(u"((((((1E200*1E200"));
    QCOMPARE(parsew(u"1+2"), 3.0);
    QVERIFY_THROWS_EXCEPTION(FloatingPointOverflow, parsew(u"1/0+1E999"));
    std::int16_t status = -1;
    QCOMPARE(MCPARSER::Parse("2*3", status), 6.0);
    QCOMPARE(int(status), 1);
}

// Two threads evaluating at the same time each get what one thread alone gets, bit for bit, for
// every text of the value table; a shared state would mix one thread's tokens or stack into the
// other's results within a few thousand rounds.
void TestMcparser::threadsEvaluateAtOnce()
{
    const auto texts = std::vector<std::u16string>{u"0.2525+.01-.005",
                                                   u"SQRT(2)/2",
                                                   u"2*3^2",
                                                   u"(1+2)*3",
                                                   u"-2^2",
                                                   u"SIN(30)",
                                                   u"1.5E-3",
                                                   u"ROUND(2.5)",
                                                   u"1/0",
                                                   u"((((1)))) + 2*(3-1)",
                                                   repeated(u"1+", 39) + u"1",
                                                   u"ATAN(1)*4",
                                                   u"LN(EXP(1))",
                                                   u"1E",
                                                   u"2*-3"};
    std::vector<double> expected;
    for (const auto &text : texts)
        expected.push_back(parsew(text));

    std::atomic<int> mismatches{0};
    const auto work = [&](std::size_t offset) {
        for (int round = 0; round < 20000; ++round) {
            const std::size_t i = (round + offset) % texts.size();
            if (bits(parsew(texts[i])) != bits(expected[i]))
                ++mismatches;
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 7);
    a.join();
    b.join();
    QCOMPARE(mismatches.load(), 0);
}

void TestMcparser::bareNumbersRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("status");

    // A number without a digit of its own is status 6; every other text as without the option.
    QTest::newRow("point alone") << QByteArray(".") << 0.0 << 6;
    QTest::newRow("minus point") << QByteArray("-.") << 0.0 << 6;
    QTest::newRow("point in parentheses") << QByteArray("(.)") << 0.0 << 6;
    QTest::newRow("point as an argument") << QByteArray("ABS(.)") << 0.0 << 6;
    QTest::newRow("point after a number") << QByteArray("1+.") << 0.0 << 6;
    QTest::newRow("point with an exponent") << QByteArray(".E2") << 0.0 << 6;
    QTest::newRow("bare number after a calculation error") << QByteArray("1/0+.") << 0.0 << 6;
    QTest::newRow("syntax error decides") << QByteArray(".+") << 0.0 << 0;
    QTest::newRow("leading point") << QByteArray(".5") << 0.5 << 1;
    QTest::newRow("trailing point") << QByteArray("5.") << 5.0 << 1;
    QTest::newRow("minus leading point") << QByteArray("-.5") << -0.5 << 1;
    QTest::newRow("point then exponent") << QByteArray("5.E1") << 50.0 << 1;
    QTest::newRow("exponent without digits") << QByteArray("1E") << 0.0 << 5;
    QTest::newRow("zero") << QByteArray("0") << 0.0 << 1;
}

void TestMcparser::bareNumbersRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    QFETCH(int, status);
    std::int16_t parseStatus = -1;
    const double parsed = MCPARSER::Parse(std::string_view(text.constData(), text.size()),
                                          parseStatus, MCPARSER::BareNumber::Refused);
    QCOMPARE(int(parseStatus), status);
    QCOMPARE(bits(parsed), bits(value));
}

QTEST_GUILESS_MAIN(TestMcparser)
#include "tst_mcparser.moc"
