// SPDX-License-Identifier: MIT
#include "compute/Styles.h"

namespace holvane {

std::optional<QStringView> style_for_color_code(int code)
{
    switch (code) {
    case 1:
        return MaxYDimStyle1;
    case 2:
        return MaxHoleDiaStyle1;
    case 3:
        return DefaultStyle;
    // No value is not the same as DefaultStyle, which is an empty name: code 3 resets the look,
    // code 4 leaves it as it is.
    default:
        return std::nullopt;
    }
}

QStringView pair_error_message(PairKind kind)
{
    switch (kind) {
    case PairKind::HoleDia:
        return u"Error: Min Dia is greater than Max Dia.";
    case PairKind::Y:
        return u"Error: Min Y is greater than Max Y.";
    case PairKind::X:
        return u"Error: Min X is greater than Max X.";
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

} // namespace holvane
