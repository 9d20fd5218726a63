// SPDX-License-Identifier: MIT
// The expression evaluator: a tokenizer (NextToken, IsFunc) feeding a table-driven shift/reduce
// parser (Parse, Shift, Reduce, GotoState over a fixed stack handled by Push and Pop). Values are
// computed in the reductions, so reading and evaluating are one pass over the text.
#include "evaluator/MCPARSER.h"

#include "numeric/Rounding.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace MCPARSER {

FloatingPointOverflow::FloatingPointOverflow()
    : std::overflow_error("Floating point overflow")
{}

double stored(double v)
{
    if (!std::isfinite(v))
        throw FloatingPointOverflow();
    return v;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Limits

constexpr std::size_t MaxText = 79; // characters of a text that are read; the rest is ignored
constexpr int MaxStack = 20;        // entries of the parse stack

// The degree factor is the decimal constant, held in extended precision; it is deliberately not
// 180/pi, and every shown trigonometric result depends on that.
constexpr long double DegreeFactor = 57.2957795131L;

// ---------------------------------------------------------------------------------------------
// Tokens, rules and the parse stack

// The order of the token kinds is the column order of the action table.
enum TokenKind : std::uint8_t {
    AddOp,      // +
    SubOp,      // - (binary or unary: the parser decides)
    MulOp,      // *
    DivOp,      // /
    PowOp,      // ^
    LeftParen,  // (
    RightParen, // )
    NumberLit,  // a number; its value is in WorkEntry.Value
    FuncName,   // one of the ten function names; the name is in WorkEntry.Name
    EndOfText,  // nothing left to read
    BadChar,    // a character that starts no token
    TokenKinds
};

// The order of the nonterminals is the column order of the goto table.
enum Nonterminal : std::uint8_t {
    Expression, // sums and differences
    Term,       // products and quotients
    Factor,     // powers
    Unary,      // an operand with an optional unary minus
    Operand,    // a primary as operand of the unary minus
    Primary,    // a number, a parenthesised expression or a function call
    Nonterminals
};

struct StackEntry
{
    double Value = 0;           // a number read, or the value of an evaluated piece
    const char *Name = nullptr; // the function name of a FuncName entry (from FunctionNames)
    std::uint8_t State = 0;     // the parser state the entry stands for, 0 to 29

    // Copied field by field: a reduction writes an entry's State and pushes a copy of it at once,
    // and a copy as one wide block would have to wait for the narrow store to complete.
    StackEntry() = default;
    StackEntry(const StackEntry &other) { *this = other; }
    StackEntry &operator=(const StackEntry &other)
    {
        Value = other.Value;
        Name = other.Name;
        State = other.State;
        return *this;
    }
};

// ---------------------------------------------------------------------------------------------
// The action table: the State of the top entry and the Lookahead give the action.

enum class ActionKind : std::uint8_t { Error, Shift, Reduce, Accept };

struct Action
{
    ActionKind Kind;
    std::uint8_t Target; // the state to shift to, or the rule to reduce by
};

constexpr Action sh(int state)
{
    return {ActionKind::Shift, static_cast<std::uint8_t>(state)};
}
constexpr Action re(int rule)
{
    return {ActionKind::Reduce, static_cast<std::uint8_t>(rule)};
}
constexpr Action acc{ActionKind::Accept, 0};
constexpr Action err{ActionKind::Error, 0};

// clang-format off
using ActionRow = std::array<Action, TokenKinds>;

// Where an operand may begin: a number, a function call, a unary minus or a parenthesis.
constexpr ActionRow Start = {err, sh(5), err, err, err, sh(9), err, sh(10), sh(11), err, err};
// A row that reduces by one rule whatever the lookahead, BadChar and EndOfText included.
constexpr ActionRow reduceAlways(int rule)
{
    const Action r = re(rule);
    return {r, r, r, r, r, r, r, r, r, r, r};
}
constexpr ActionRow Never = {err, err, err, err, err, err, err, err, err, err, err};

constexpr std::array<ActionRow, 30> ActionTable = {{
    //  +       -       *       /       ^       (       )       number  func    end     bad
    Start,                                                                   //  0 start of text
    {sh(12), sh(13), err, err, err, err, err, err, err, acc, err},           //  1 Expression
    {re(3), re(3), sh(14), sh(15), re(3), re(3), re(3), re(3), re(3), re(3), re(3)}, // 2 Term
    reduceAlways(6),                                                         //  3 Factor
    {re(8), re(8), re(8), re(8), sh(16), re(8), re(8), re(8), re(8), re(8), re(8)}, //  4 Unary
    {err, err, err, err, err, sh(9), err, sh(10), sh(11), err, err},         //  5 unary SubOp
    reduceAlways(10),                                                        //  6 Operand
    Never,                                                                   //  7 (unused)
    reduceAlways(12),                                                        //  8 Primary
    Start,                                                                   //  9 LeftParen
    reduceAlways(15),                                                        // 10 NumberLit
    {err, err, err, err, err, sh(20), err, err, err, err, err},              // 11 FuncName
    Start,                                                                   // 12 Expr AddOp
    Start,                                                                   // 13 Expr SubOp
    Start,                                                                   // 14 Term MulOp
    Start,                                                                   // 15 Term DivOp
    Start,                                                                   // 16 Unary PowOp
    reduceAlways(9),                                                         // 17 SubOp Operand
    Never,                                                                   // 18 (unused)
    {sh(12), sh(13), err, err, err, err, sh(27), err, err, err, err},        // 19 ( Expr
    Start,                                                                   // 20 FuncName (
    {re(1), re(1), sh(14), sh(15), re(1), re(1), re(1), re(1), re(1), re(1), re(1)}, // 21 E+T
    {re(2), re(2), sh(14), sh(15), re(2), re(2), re(2), re(2), re(2), re(2), re(2)}, // 22 E-T
    reduceAlways(4),                                                         // 23 Term * Factor
    reduceAlways(5),                                                         // 24 Term / Factor
    reduceAlways(7),                                                         // 25 Unary ^ Factor
    Never,                                                                   // 26 (unused)
    reduceAlways(14),                                                        // 27 ( Expr )
    {sh(12), sh(13), err, err, err, err, sh(29), err, err, err, err},        // 28 Func ( Expr
    reduceAlways(16),                                                        // 29 Func ( Expr )
}};
// clang-format on

// ---------------------------------------------------------------------------------------------
// The grammar: each rule's left side and the number of entries its right side occupies.

struct Rule
{
    Nonterminal Left;
    std::uint8_t Pops;
};

// clang-format off
constexpr std::array<Rule, 17> Rules = {{
    {Expression, 0}, //  0 (not used)
    {Expression, 3}, //  1 Expression -> Expression + Term
    {Expression, 3}, //  2 Expression -> Expression - Term
    {Expression, 1}, //  3 Expression -> Term
    {Term, 3},       //  4 Term -> Term * Factor
    {Term, 3},       //  5 Term -> Term / Factor
    {Term, 1},       //  6 Term -> Factor
    {Factor, 3},     //  7 Factor -> Unary ^ Factor
    {Factor, 1},     //  8 Factor -> Unary
    {Unary, 2},      //  9 Unary -> - Operand
    {Unary, 1},      // 10 Unary -> Operand
    {Expression, 0}, // 11 (not used)
    {Operand, 1},    // 12 Operand -> Primary
    {Expression, 0}, // 13 (not used)
    {Primary, 3},    // 14 Primary -> ( Expression )
    {Primary, 1},    // 15 Primary -> NumberLit
    {Primary, 4},    // 16 Primary -> FuncName ( Expression )
}};
// clang-format on

// ---------------------------------------------------------------------------------------------
// The goto table: after a rule's pops, the State of the entry on top and the rule's left side
// give the state of the entry the rule pushes. 0 marks a pair that never occurs (state 0 is
// never pushed by a rule).

// clang-format off
using GotoRow = std::array<std::uint8_t, Nonterminals>;
constexpr GotoRow NoGoto = {0, 0, 0, 0, 0, 0};

constexpr std::array<GotoRow, 30> GotoTable = {{
    // Expr Term Factor Unary Operand Primary
    {1, 2, 3, 4, 6, 8},        //  0 start of text
    NoGoto,                    //  1 Expression
    NoGoto,                    //  2 Term
    NoGoto,                    //  3 Factor
    NoGoto,                    //  4 Unary
    {0, 0, 0, 0, 17, 8},       //  5 unary SubOp: only an operand may follow
    NoGoto,                    //  6 Operand
    NoGoto,                    //  7 (unused)
    NoGoto,                    //  8 Primary
    {19, 2, 3, 4, 6, 8},       //  9 LeftParen
    NoGoto,                    // 10 NumberLit
    NoGoto,                    // 11 FuncName
    {0, 21, 3, 4, 6, 8},       // 12 Expression AddOp: a Term completes the sum
    {0, 22, 3, 4, 6, 8},       // 13 Expression SubOp: a Term completes the difference
    {0, 0, 23, 4, 6, 8},       // 14 Term MulOp: a Factor completes the product
    {0, 0, 24, 4, 6, 8},       // 15 Term DivOp: a Factor completes the quotient
    {0, 0, 25, 4, 6, 8},       // 16 Unary PowOp: a Factor completes the power
    NoGoto,                    // 17 SubOp Operand
    NoGoto,                    // 18 (unused)
    NoGoto,                    // 19 LeftParen Expression
    {28, 2, 3, 4, 6, 8},       // 20 FuncName LeftParen: the argument
    NoGoto,                    // 21 Expression AddOp Term
    NoGoto,                    // 22 Expression SubOp Term
    NoGoto,                    // 23 Term MulOp Factor
    NoGoto,                    // 24 Term DivOp Factor
    NoGoto,                    // 25 Unary PowOp Factor
    NoGoto,                    // 26 (unused)
    NoGoto,                    // 27 LeftParen Expression RightParen
    NoGoto,                    // 28 FuncName LeftParen Expression
    NoGoto,                    // 29 FuncName LeftParen Expression RightParen
}};
// clang-format on

// ---------------------------------------------------------------------------------------------
// Functions, in the order in which IsFunc tries them: "SQRT" before "SQR", so that SQRT(4) is
// never read as SQR followed by T.

enum class Function : std::uint8_t { Abs, Atan, Cos, Exp, Ln, Round, Sin, Sqrt, Sqr, Trunc };

struct FunctionName
{
    std::string_view Name;
    Function Which;
};

constexpr std::array<FunctionName, 10> FunctionNames = {{
    {"ABS", Function::Abs},
    {"ATAN", Function::Atan},
    {"COS", Function::Cos},
    {"EXP", Function::Exp},
    {"LN", Function::Ln},
    {"ROUND", Function::Round},
    {"SIN", Function::Sin},
    {"SQRT", Function::Sqrt},
    {"SQR", Function::Sqr},
    {"TRUNC", Function::Trunc},
}};

// ---------------------------------------------------------------------------------------------
// Storing values

// Rounds an extended-precision result to a double once.
double toDouble(long double value)
{
    return static_cast<double>(value);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// ---------------------------------------------------------------------------------------------
// The evaluator's working state, reset by run() at the start of each text. Each thread has one
// (see Parse), so evaluations on different threads never meet.

class Machine
{
public:
    double run(std::string_view text, std::int16_t &status, BareNumber bare);

private:
    bool IsFunc(std::string_view name);
    void readNumber();
    TokenKind NextToken();
    void Push(const StackEntry &entry);
    const StackEntry &Pop();
    std::uint8_t GotoState(int rule);
    void Shift(std::uint8_t state);
    void Reduce(int rule);

    // The text not yet read is RemainingText, a view into TextStore. The text is copied in one
    // character past the start of TextStore: a "0" put in front of a leading "." always finds
    // room, because at most one "0" is put in front before a number consumes at least "0.".
    char TextStore[MaxText + 1];
    std::string_view RemainingText;

    TokenKind Lookahead = EndOfText;
    StackEntry WorkEntry;
    std::array<StackEntry, MaxStack> ParseStack;
    int StackTop = 0; // entries in use
    bool SyntaxError = false;
    bool CalcError = false;
    bool PointLeads = false;     // the number being read starts with the "0" put before its point
    bool BareNumberRead = false; // a number without a digit of its own was read
};

// ---------------------------------------------------------------------------------------------
// The tokenizer

bool Machine::IsFunc(std::string_view name)
{
    if (!RemainingText.starts_with(name))
        return false;
    WorkEntry.Name = name.data();
    RemainingText.remove_prefix(name.size());
    return true;
}

// Powers of ten that are exact doubles (5^22 < 2^53).
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t ExactMantissa = std::uint64_t(1) << 53;

// Converts a number's text to the nearest double. A whole mantissa of at most 2^53 and a power of
// ten of at most 10^22 are both exact doubles, so one multiplication or division by the power
// rounds correctly (double arithmetic without excess precision, as on x86-64); most box texts
// take this path. The rest goes to from_chars, which is locale-independent and also correctly
// rounded. Sets overflow when the value is beyond the double range; a value too small becomes 0.
double convertNumber(std::string_view text, std::uint64_t mantissa, bool exact, int exponent,
                     bool &overflow)
{
    if (exact && mantissa == 0)
        return 0;
    if (exact && FLT_EVAL_METHOD == 0 && mantissa <= ExactMantissa && exponent >= -22 &&
        exponent <= 22) {
        const double m = static_cast<double>(mantissa);
        return exponent < 0 ? m / ExactPowersOfTen[-exponent] : m * ExactPowersOfTen[exponent];
    }
    double value = 0;
    // Out of range means beyond the double range or below half the smallest subnormal (the
    // value is then left alone). As the mantissa has at most 79 digits, a value beyond the range
    // needs a power of ten above 10^229 and one too small a power below 10^-323: the sign of the
    // exponent tells which.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec ==
        std::errc::result_out_of_range) {
        overflow = exponent >= 0;
        value = 0;
    }
    return value;
}

// Reads a number at the front of RemainingText (it begins with a digit) into WorkEntry.Value.
void Machine::readNumber()
{
    const std::string_view text = RemainingText;
    std::size_t length = 0;

    // The digits and at most one point; a second point begins the next token. On the way the
    // digits are gathered into a whole mantissa while it stays exact in 64 bits.
    std::uint64_t mantissa = 0;
    bool exact = true;
    int fractionDigits = 0;
    bool point = false;
    int digits = PointLeads ? -1 : 0; // the "0" put in front of a leading point is not its own
    for (; length < text.size(); ++length) {
        const char c = text[length];
        if (isDigit(c)) {
            ++digits;
            if (mantissa > (ExactMantissa - 9) / 10)
                exact = false;
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            fractionDigits += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        BareNumberRead = true;

    // An upper-case "E", an optional sign and at most three digits.
    bool convertible = true;
    int exponent = 0;
    if (length < text.size() && text[length] == 'E') {
        ++length;
        bool negative = false;
        if (length < text.size() && (text[length] == '+' || text[length] == '-')) {
            negative = text[length] == '-';
            ++length;
        }
        int exponentDigits = 0;
        while (exponentDigits < 3 && length < text.size() && isDigit(text[length])) {
            exponent = exponent * 10 + (text[length] - '0');
            ++exponentDigits;
            ++length;
        }
        exponent = negative ? -exponent : exponent;
        // "1E", "1E+" and "1E-" cannot be converted (from_chars would read them as 1).
        convertible = exponentDigits > 0;
    }

    double value = 0;
    if (convertible) {
        bool overflow = false;
        value = convertNumber(text.substr(0, length), mantissa, exact, exponent - fractionDigits,
                              overflow);
        if (overflow)
            throw FloatingPointOverflow();
    } else {
        // A number that cannot be converted is still a number; its value is 0.
        CalcError = true;
    }
    WorkEntry.Value = value;
    RemainingText.remove_prefix(length);
}

TokenKind Machine::NextToken()
{
    if (RemainingText.empty())
        return EndOfText;

    PointLeads = RemainingText.front() == '.';
    if (PointLeads) {
        // A leading point gets a "0" in front, and the text is cut back to its first 79
        // characters again: this happens at every token, not only at the start of the text.
        std::size_t offset = static_cast<std::size_t>(RemainingText.data() - TextStore);
        const std::size_t size = RemainingText.size() + 1;
        if (offset == 0) { // cannot happen (see TextStore), but stays in bounds if it did
            std::memmove(TextStore + 1, TextStore, size - 1);
            offset = 1;
        }
        TextStore[offset - 1] = '0';
        RemainingText = std::string_view(TextStore + offset - 1, size < MaxText ? size : MaxText);
    }

    const char c = RemainingText.front();
    if (isDigit(c)) {
        readNumber();
        return NumberLit;
    }
    if (isLetter(c)) {
        for (const FunctionName &function : FunctionNames)
            if (IsFunc(function.Name))
                return FuncName;
        return BadChar; // nothing is removed: the parse stops at this token
    }

    RemainingText.remove_prefix(1);
    switch (c) {
    case '+':
        return AddOp;
    case '-':
        return SubOp;
    case '*':
        return MulOp;
    case '/':
        return DivOp;
    case '^':
        return PowOp;
    case '(':
        return LeftParen;
    case ')':
        return RightParen;
    default:
        return BadChar;
    }
}

// ---------------------------------------------------------------------------------------------
// The parser

void Machine::Push(const StackEntry &entry)
{
    if (StackTop == MaxStack) {
        SyntaxError = true;
        return;
    }
    ParseStack[StackTop++] = entry;
}

const StackEntry &Machine::Pop()
{
    return ParseStack[--StackTop];
}

std::uint8_t Machine::GotoState(int rule)
{
    return GotoTable[ParseStack[StackTop - 1].State][Rules[rule].Left];
}

void Machine::Shift(std::uint8_t state)
{
    WorkEntry.State = state;
    Push(WorkEntry);
    Lookahead = NextToken();
}

// Power (rule 7): e^(ln(base) * exponent), carried in extended precision and rounded once, so
// that 3^2 is exactly 9. Bounded through +-88, it cannot overflow.
bool power(double base, double exponent, double &result)
{
    if (base <= 0)
        return false;
    const long double x = std::log(static_cast<long double>(base)) * exponent;
    if (x < -88 || x > 88)
        return false;
    result = toDouble(std::exp(x));
    return true;
}

// A whole number never is a negative zero: adding +0 turns -0 into +0 and leaves the rest.
double wholeNumber(double value)
{
    return value + 0.0;
}

// Function calls (rule 16). Returns false on a calculation error, leaving result untouched.
bool applyFunction(std::string_view name, double v, double &result)
{
    Function which = Function::Abs;
    for (const FunctionName &function : FunctionNames)
        if (function.Name == name)
            which = function.Which;

    const long double x = v;
    switch (which) {
    case Function::Abs:
        result = std::fabs(v);
        return true;
    case Function::Atan:
        result = toDouble(std::atan(x) * DegreeFactor);
        return true;
    case Function::Cos:
        result = toDouble(std::cos(x / DegreeFactor));
        return true;
    case Function::Exp:
        if (v < -88 || v > 88)
            return false;
        result = toDouble(std::exp(x));
        return true;
    case Function::Ln:
        if (v <= 0)
            return false;
        result = toDouble(std::log(x));
        return true;
    case Function::Round:
        if (v < -1e9 || v > 1e9)
            return false;
        result = wholeNumber(holvane::round_half_even(v));
        return true;
    case Function::Sin:
        result = toDouble(std::sin(x / DegreeFactor));
        return true;
    case Function::Sqrt:
        if (v < 0)
            return false;
        result = toDouble(std::sqrt(x));
        return true;
    case Function::Sqr:
        if (v < -1e18 || v > 1e18)
            return false;
        result = v * v;
        return true;
    case Function::Trunc:
        if (v < -1e9 || v > 1e9)
            return false;
        result = wholeNumber(std::trunc(v));
        return true;
    }
    return false;
}

// Pops the rule's right side (the last symbol first), computes the rule's value into WorkEntry
// and pushes it with the state the goto table gives. On a calculation error nothing is written:
// WorkEntry carries on the value of the right operand (or of a function's argument).
void Machine::Reduce(int rule)
{
    switch (rule) {
    case 1:   // Expression + Term
    case 2:   // Expression - Term
    case 4:   // Term * Factor
    case 5:   // Term / Factor
    case 7: { // Unary ^ Factor
        WorkEntry = Pop();
        Pop();
        const double left = Pop().Value;
        const double right = WorkEntry.Value;
        if (rule == 1) {
            WorkEntry.Value = stored(left + right);
        } else if (rule == 2) {
            WorkEntry.Value = stored(left - right);
        } else if (rule == 4) {
            WorkEntry.Value = stored(left * right);
        } else if (rule == 5) {
            // The divisor is compared with 0 first: no division by zero ever reaches the FPU.
            if (right == 0)
                CalcError = true;
            else
                WorkEntry.Value = stored(left / right);
        } else if (!power(left, right, WorkEntry.Value)) {
            CalcError = true;
        }
        break;
    }
    case 9: // - Operand
        WorkEntry = Pop();
        Pop();
        WorkEntry.Value = -WorkEntry.Value;
        break;
    case 14: // ( Expression )
        Pop();
        WorkEntry = Pop();
        Pop();
        break;
    case 16: { // FuncName ( Expression )
        Pop();
        WorkEntry = Pop();
        Pop();
        const std::string_view name = Pop().Name;
        if (!applyFunction(name, WorkEntry.Value, WorkEntry.Value))
            CalcError = true;
        break;
    }
    default: // a one-symbol rule carries its value on unchanged
        WorkEntry = Pop();
        break;
    }
    WorkEntry.State = GotoState(rule);
    Push(WorkEntry);
}

} // namespace

double Machine::run(std::string_view text, std::int16_t &status, BareNumber bare)
{
    SyntaxError = false;
    CalcError = false;
    BareNumberRead = false;

    const std::size_t length = text.size() < MaxText ? text.size() : MaxText;
    std::memcpy(TextStore + 1, text.data(), length);
    RemainingText = std::string_view(TextStore + 1, length);

    StackTop = 0;
    WorkEntry = StackEntry{};
    Push(WorkEntry);
    Lookahead = NextToken();

    for (;;) {
        const Action action = ActionTable[ParseStack[StackTop - 1].State][Lookahead];
        if (action.Kind == ActionKind::Accept)
            break;
        if (action.Kind == ActionKind::Shift)
            Shift(action.Target);
        else if (action.Kind == ActionKind::Reduce)
            Reduce(action.Target);
        else
            SyntaxError = true;
        if (SyntaxError)
            break;
    }

    if (SyntaxError) {
        status = 0;
        return 0;
    }
    if (BareNumberRead && bare == BareNumber::Refused) {
        status = 6;
        return 0;
    }
    if (CalcError) {
        status = 5;
        return 0;
    }
    status = 1;
    return ParseStack[StackTop - 1].Value;
}

double Parse(std::string_view text, std::int16_t &status, BareNumber bare)
{
    // One machine per thread, made on the thread's first call and reused: its 20-entry stack is
    // not cleared again for every text.
    thread_local Machine machine;
    return machine.run(text, status, bare);
}

std::u16string strip_spaces(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u' ')
            out.push_back(c);
    return out;
}

double parsew(std::u16string_view text)
{
    // Removes the blanks and converts to 8-bit characters in one pass, into a buffer on the
    // stack: only the first 79 characters that are left are ever read. A character outside
    // ASCII becomes a byte that starts no token.
    char buffer[MaxText];
    std::size_t length = 0;
    for (char16_t c : text) {
        if (c == u' ')
            continue;
        if (length == MaxText)
            break;
        buffer[length++] = c < 0x80 ? static_cast<char>(c) : '\x80';
    }
    std::int16_t status = 0;
    return Parse(std::string_view(buffer, length), status);
}

} // namespace MCPARSER
