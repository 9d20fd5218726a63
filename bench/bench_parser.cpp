// SPDX-License-Identifier: MIT
// The evaluator against muparser on typical box texts. muparser gets our upper-case function
// names with degree-based trigonometry, and sets the expression and evaluates it for each text,
// as an input box does. After the runs a table gives the time per text and the ratio.
#include "evaluator/MCPARSER.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Times MCPARSER::parsew and muparser on one shared table of texts. main first has sameValues
// compare both results for each text, then registers a pair of benchmarks per text, whose names
// join an evaluator prefix and the text's name. RatioReporter stores times under those names while
// the runs are reported and looks the pairs up again at the end, so the prefixes in main and in
// Finalize must stay the same.
struct BoxText
{
    // Must be unique within Texts, since it completes the key under which the times are stored; a
    // duplicate would overwrite the earlier entry's time.
    const char *name;
    const char *text;
};

const BoxText Texts[] = {
    {"number", "0.2525"},
    {"plus-minus", "0.2525+.01-.005"},
    {"sqrt-half", "SQRT(2)/2"},
    {"power", "2*3^2"},
    {"sine", "SIN(30)"},
    {"sum-79", "0.2525+0.01+0.005+1.5+2.25+3.125+4.75+5.5+6.875+7.25+8.5+9.75+10.125+11.5+12.25"},
};

// Widens byte by byte without decoding, so it is right only for ASCII texts.
std::u16string toUtf16(const char *text)
{
    std::u16string out;
    for (const char *c = text; *c != '\0'; ++c)
        out.push_back(static_cast<char16_t>(*c));
    return out;
}

// 180/pi rounded to ten decimals, a relative error of about 3e-13. SIN(30) becomes sin(0.5236) =
// 0.5, still within the 1e-12 that sameValues allows.
constexpr double DegreeFactor = 57.2957795131;

mu::value_type Abs(mu::value_type v)
{
    return std::fabs(v);
}
mu::value_type Atan(mu::value_type v)
{
    return std::atan(v) * DegreeFactor;
}
mu::value_type Cos(mu::value_type v)
{
    return std::cos(v / DegreeFactor);
}
mu::value_type Exp(mu::value_type v)
{
    return std::exp(v);
}
mu::value_type Ln(mu::value_type v)
{
    return std::log(v);
}
mu::value_type Round(mu::value_type v)
{
    return std::nearbyint(v);
}
mu::value_type Sin(mu::value_type v)
{
    return std::sin(v / DegreeFactor);
}
mu::value_type Sqrt(mu::value_type v)
{
    return std::sqrt(v);
}
mu::value_type Sqr(mu::value_type v)
{
    return v * v;
}
mu::value_type Trunc(mu::value_type v)
{
    return std::trunc(v);
}

// Must run before a text with a function is evaluated: muparser's names are case-sensitive and its
// built-in ones are lower case, so SQRT would be an unknown name.
void defineFunctions(mu::Parser &parser)
{
    parser.DefineFun("ABS", Abs);
    parser.DefineFun("ATAN", Atan);
    parser.DefineFun("COS", Cos);
    parser.DefineFun("EXP", Exp);
    parser.DefineFun("LN", Ln);
    parser.DefineFun("ROUND", Round);
    parser.DefineFun("SIN", Sin);
    parser.DefineFun("SQRT", Sqrt);
    parser.DefineFun("SQR", Sqr);
    parser.DefineFun("TRUNC", Trunc);
}

void parsewText(benchmark::State &state, const BoxText &box)
{
    const std::u16string text = toUtf16(box.text);
    for (auto _ : state)
        benchmark::DoNotOptimize(MCPARSER::parsew(text));
}

void muparserText(benchmark::State &state, const BoxText &box)
{
    mu::Parser parser;
    defineFunctions(parser);
    const std::string text = box.text;
    for (auto _ : state) {
        // Setting the expression again makes muparser parse it in each iteration; otherwise later
        // Eval calls would reuse the bytecode of the first.
        parser.SetExpr(text);
        benchmark::DoNotOptimize(parser.Eval());
    }
}

// Both evaluators must give the same values, or the comparison means nothing.
bool sameValues()
{
    bool same = true;
    mu::Parser parser;
    defineFunctions(parser);
    for (const BoxText &box : Texts) {
        parser.SetExpr(box.text);
        const double ours = MCPARSER::parsew(toUtf16(box.text));
        const double theirs = parser.Eval();
        // The tolerance is relative to our value: at 0.5 a difference of up to 5e-13 passes, while
        // at 0 only an exact match does.
        if (std::fabs(ours - theirs) > 1e-12 * std::fabs(ours)) {
            std::fprintf(stderr, "%s: parsew %.17g, muparser %.17g\n", box.text, ours, theirs);
            same = false;
        }
    }
    return same;
}

// The console output, then a table of the time per text and muparser's time over ours.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Aggregates and failed runs are left out. The adjusted time is per iteration in the run's
        // own unit: 1.5 us becomes 1.5 * 1e9 / 1e6 = 1500 ns.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_nanoseconds[run.benchmark_name()] =
                    run.GetAdjustedCPUTime() *
                    benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %12s %14s %8s\n", "text", "parsew ns", "muparser ns", "ratio");
        for (const BoxText &box : Texts) {
            const auto ours = m_nanoseconds.find(std::string("parsew/") + box.name);
            const auto theirs = m_nanoseconds.find(std::string("muparser/") + box.name);
            // A benchmark filter can leave out one side of a pair; such a text gets no row.
            if (ours == m_nanoseconds.end() || theirs == m_nanoseconds.end())
                continue;
            // Above 1 means muparser is slower: 100 ns against 250 ns prints 2.5x.
            std::printf("%-12s %12.1f %14.1f %7.1fx\n", box.name, ours->second, theirs->second,
                        theirs->second / ours->second);
        }
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

} // namespace

int main(int argc, char **argv)
{
    if (!sameValues())
        return 1;
    for (const BoxText &box : Texts) {
        benchmark::RegisterBenchmark((std::string("parsew/") + box.name).c_str(), parsewText, box);
        benchmark::RegisterBenchmark((std::string("muparser/") + box.name).c_str(), muparserText,
                                     box);
    }
    // Initialize removes the flags it knows from argv, so whatever remains is reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
