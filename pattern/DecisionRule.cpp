// SPDX-License-Identifier: MIT
#include "pattern/DecisionRule.h"

#include "pattern/CellNumber.h"
#include "pattern/Row.h"
#include "pattern/Words.h"
#include "text/FixedFormat.h"

#include <algorithm>
#include <cmath>

namespace holvane::pattern {

// Turns a measured position, its allowed zone and an uncertainty into a verdict, and words the
// rule applied. The rule is parsed from text and U from a row's cell or a fallback; both feed
// decide(). The functions share no state, and unusable text comes back as nullopt or as an error
// string in the result.
std::optional<DecisionRule> decision_rule_from_text(std::string_view text)
{
    if (is_word(trimmed_word(text), "simple"))
        return DecisionRule::Simple;
    if (is_word(trimmed_word(text), "guarded"))
        return DecisionRule::Guarded;
    return std::nullopt;
}

std::string_view decision_text(Decision decision)
{
    switch (decision) {
    case Decision::Pass:
        return "PASS";
    case Decision::Undecided:
        return "UNDECIDED";
    case Decision::Fail:
        return "FAIL";
    }
    return {};
}

Decision decide(double position, double allowed, double uncertainty, DecisionRule rule)
{
    // A NaN would fail both comparisons below and come out as Undecided.
    if (!std::isfinite(position))
        return Decision::Fail;
    // With u = 0 the two tests below are complementary for finite limits, so the simple rule gives
    // no Undecided.
    const double u = rule == DecisionRule::Guarded && std::isfinite(uncertainty)
                         ? std::max(uncertainty, 0.0)
                         : 0;
    const double slack = slack_for(allowed);
    // With allowed 0.2 and U = 0.02, guarded: 0.17 passes (0.19), 0.19 is undecided (0.21 and
    // 0.17), 0.23 fails (0.21).
    if (position + u <= allowed + slack)
        return Decision::Pass;
    if (position - u > allowed + slack)
        return Decision::Fail;
    return Decision::Undecided;
}

UncertaintyCell read_uncertainty(std::string_view cell, bool decimalComma, double fallback)
{
    const CellNumber reading = read_number(cell, decimalComma);
    // The fallback is returned without a sign check; decide() clamps a negative one to 0.
    if (reading.empty())
        return {true, fallback, {}};
    if (!reading.ok())
        return {false, 0, "uncertainty: " + std::string(number_status_text(reading.status))};
    if (reading.value < 0)
        return {false, 0, "uncertainty: negative"};
    return {true, reading.value, {}};
}

std::string decision_rule_statement(DecisionRule rule, std::optional<double> uncertainty)
{
    std::string text = rule == DecisionRule::Guarded
                           ? "Decision rule: guarded acceptance (ISO 14253-1), "
                           : "Decision rule: simple acceptance (the measured value decides), ";
    text += uncertainty ? "U = " + shortest_text(*uncertainty)
                        : std::string("U from each row's uncertainty cell");
    // The factor is only stated: decide() uses U unscaled, so it must already be expanded.
    text += ", expanded uncertainty (k = 2)";
    return text;
}

} // namespace holvane::pattern
