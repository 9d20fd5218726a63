// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The decision rule under measurement uncertainty: whether a position measured with an expanded
// uncertainty U proves conformance, proves non-conformance, or proves neither.
//   - simple: the measured value is taken as it is (PASS when position <= allowed);
//   - guarded (ISO 14253-1's default; ILAC G8 guarded acceptance with a guard band w = U): PASS
//     only when position + U <= allowed, FAIL only when position - U > allowed, otherwise
//     UNDECIDED, which is no pass.
// Every comparison allows the slack of the row rules (slack_for: 1e-9, less for tiny zones)
// for binary rounding.
namespace holvane::pattern {

enum class DecisionRule { Simple, Guarded };

// In order from best to worst, as verdicts rank: a pattern's verdict is the worst of its rows'.
enum class Decision { Pass, Undecided, Fail };

// "simple" or "guarded" in any letter case; none for anything else.
std::optional<DecisionRule> decision_rule_from_text(std::string_view text);

// "PASS", "UNDECIDED", "FAIL".
std::string_view decision_text(Decision decision);

// The decision for a position against its allowed zone with the expanded uncertainty U >= 0
// (a negative or not finite U counts as 0; the row rules report a negative one as an error
// before this is asked). A position that is not finite fails.
Decision decide(double position, double allowed, double uncertainty, DecisionRule rule);

// A row's uncertainty cell, read as every numeric cell is (CellNumber.h): empty takes fallback
// (the --uncertainty option, else 0); a number of at least 0 is the row's U; anything else, a
// negative number too, makes the row an Error whose message is error ("uncertainty: negative").
struct UncertaintyCell
{
    bool ok = true;
    double value = 0;
    std::string error;
};

UncertaintyCell read_uncertainty(std::string_view cell, bool decimalComma, double fallback);

// What a result states about its rule: "Decision rule: guarded acceptance (ISO 14253-1),
// U = 0.02, expanded uncertainty (k = 2)". Without a U of the user's the rows' own uncertainty
// cells are named instead.
std::string decision_rule_statement(DecisionRule rule, std::optional<double> uncertainty);

} // namespace holvane::pattern
