// SPDX-License-Identifier: MIT
#include "pattern/CellNumber.h"

#include "evaluator/MCPARSER.h"
#include "text/LimitNotation.h"

#include <QString>

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace holvane::pattern {

namespace {

constexpr std::size_t EvaluatorLength = 79; // the characters MCPARSER reads

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The cell without blanks, commas read as points when asked. Most cells have neither, and
// then the cell itself is returned without a copy.
std::string_view cleaned(std::string_view cell, bool decimalComma, std::string &storage)
{
    bool change = false;
    for (char c : cell)
        if (c == ' ' || (decimalComma && c == ','))
            change = true;
    if (!change)
        return cell;
    storage.clear();
    for (char c : cell) {
        if (c == ' ')
            continue;
        storage.push_back(decimalComma && c == ',' ? '.' : c);
    }
    return storage;
}

// Whether text is a plain number: [+-] digits [. digits] | [+-] . digits, then [eE [+-] digits].
// order receives the decimal order of magnitude of its first significant digit (clamped), which
// tells overflow from underflow when the value is out of range.
bool plainNumber(std::string_view text, long &order)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    long intDigits = 0;    // significant digits before the point
    long leadingZeros = 0; // zeros after the point before the first significant digit
    bool significant = false;
    for (; i < n && isDigit(text[i]); ++i, ++digits) {
        if (text[i] != '0')
            significant = true;
        if (significant)
            ++intDigits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        for (; i < n && isDigit(text[i]); ++i, ++digits) {
            if (text[i] != '0')
                significant = true;
            else if (!significant)
                ++leadingZeros;
        }
    }
    if (digits == 0)
        return false;
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        std::size_t expDigits = 0;
        for (; i < n && isDigit(text[i]); ++i, ++expDigits)
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
        if (expDigits == 0)
            return false;
        exponent = negative ? -exponent : exponent;
    }
    order = (intDigits > 0 ? intDigits : -leadingZeros) + exponent;
    return i == n;
}

CellNumber readPlain(std::string_view text, long order)
{
    const char *first = text.data();
    const char *last = first + text.size();
    if (*first == '+')
        ++first; // from_chars takes no plus sign; the grammar allows only one sign
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the double range, or below half the smallest subnormal (then it is 0).
        if (order > 0)
            return {NumberStatus::Overflow, 0};
        return {NumberStatus::Ok, 0};
    }
    if (result.ec != std::errc() || result.ptr != last)
        return {NumberStatus::SyntaxError, 0};
    return {NumberStatus::Ok, value + 0.0}; // -0 reads as 0
}

// The evaluator on a blank-free UTF-8 text: one byte per character, a character outside ASCII
// as a byte that starts no token, as parsew hands its text to Parse.
CellNumber readExpression(std::string_view text)
{
    char buffer[EvaluatorLength];
    std::size_t length = 0;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the character is already counted
        if (length == EvaluatorLength)
            return {NumberStatus::TooLong, 0};
        buffer[length++] = byte < 0x80 ? c : '\x80';
    }
    std::int16_t status = 0;
    double value = 0;
    try {
        // MCPARSER keeps one state per thread: the batch's threads evaluate side by side.
        value = MCPARSER::Parse(std::string_view(buffer, length), status,
                                MCPARSER::BareNumber::Refused);
    } catch (const MCPARSER::FloatingPointOverflow &) {
        return {NumberStatus::Overflow, 0};
    }
    if (status == 0)
        return {NumberStatus::SyntaxError, 0};
    if (status == 6)
        return {NumberStatus::NoDigit, 0};
    if (status != 1)
        return {NumberStatus::CalculationError, 0};
    return {NumberStatus::Ok, value};
}

// Powers of ten that are exact doubles (5^22 < 2^53).
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual measurement, "-12.3456": at most 15 digits, no exponent. Its digits form a whole
// number m below 2^53 and its decimals a power of ten of at most 10^22, both exact doubles, so
// m / 10^k is one correctly rounded division: the nearest double, as from_chars gives it, at a
// fraction of the cost (the batch tool reads millions of these). Anything else is left to
// from_chars.
bool shortDecimal(std::string_view cell, double &value)
{
    static_assert(FLT_EVAL_METHOD == 0, "double arithmetic without excess precision");
    std::size_t i = cell.front() == '-' ? 1 : 0;
    std::uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < cell.size(); ++i) {
        const char c = cell[i];
        if (isDigit(c)) {
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            decimals += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    const double magnitude = static_cast<double>(mantissa) / ExactPowersOfTen[decimals];
    value = cell.front() == '-' ? -magnitude : magnitude;
    return true;
}

// The common case in one pass: a cell that from_chars reads whole and that begins as a plain
// number does (a digit, a point, or a minus before one), so "inf", "nan" and a plus sign are
// left to the full rules. Blanks and commas stop from_chars, so such cells go the long way.
bool quickNumber(std::string_view cell, double &value)
{
    if (cell.empty())
        return false;
    if (shortDecimal(cell, value))
        return true;
    const char c = cell.front();
    const bool start = isDigit(c) || c == '.' ||
                       (c == '-' && cell.size() > 1 && (isDigit(cell[1]) || cell[1] == '.'));
    if (!start)
        return false;
    const char *last = cell.data() + cell.size();
    const auto result = std::from_chars(cell.data(), last, value);
    return result.ec == std::errc() && result.ptr == last;
}

CellNumber readCleaned(std::string_view text)
{
    if (text.empty())
        return {NumberStatus::Empty, 0};
    long order = 0;
    if (plainNumber(text, order))
        return readPlain(text, order);
    return readExpression(text);
}

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

std::string_view number_status_text(NumberStatus status)
{
    switch (status) {
    case NumberStatus::Empty:
    case NumberStatus::Ok:
        return {};
    case NumberStatus::SyntaxError:
        return "syntax error";
    case NumberStatus::CalculationError:
        return "calculation error";
    case NumberStatus::Overflow:
        return "beyond the range of numbers";
    case NumberStatus::TooLong:
        return "longer than 79 characters";
    case NumberStatus::NoDigit:
        return "a number without a digit";
    }
    return {};
}

CellNumber read_number(std::string_view cell, bool decimalComma)
{
    double value = 0;
    if (quickNumber(cell, value))
        return {NumberStatus::Ok, value + 0.0};
    std::string storage;
    return readCleaned(cleaned(cell, decimalComma, storage));
}

CellNumber read_plain_number(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {NumberStatus::Empty, 0};
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    long order = 0;
    if (!plainNumber(text, order))
        return {NumberStatus::SyntaxError, 0};
    return readPlain(text, order);
}

SizeMaxReading read_size_max(std::string_view cell, bool decimalComma)
{
    double value = 0;
    if (quickNumber(cell, value))
        return {{NumberStatus::Ok, value + 0.0}, std::nullopt};
    std::string storage;
    const std::string_view text = cleaned(cell, decimalComma, storage);
    long order = 0;
    if (text.empty() || plainNumber(text, order))
        return {readCleaned(text), std::nullopt};

    // The notation is split exactly as a max box splits it; each piece it uses must evaluate
    // (an empty piece is 0, as in the box), and then the box's own rule gives both limits.
    const LimitSplit split =
        split_limit_text(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (!split.notation())
        return {readExpression(text), std::nullopt};
    for (const QString *piece : {&split.nominal, &split.plus, &split.minus}) {
        if (piece->isEmpty())
            continue;
        const CellNumber reading = readExpression(utf8(*piece));
        if (!reading.ok())
            return {reading, std::nullopt};
    }
    LimitPair pair;
    try {
        pair = evaluate_limit_pair(split, QStringView());
    } catch (const MCPARSER::FloatingPointOverflow &) {
        return {{NumberStatus::Overflow, 0}, std::nullopt};
    }
    return {{NumberStatus::Ok, pair.max}, pair.min};
}

} // namespace holvane::pattern
