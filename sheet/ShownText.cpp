// SPDX-License-Identifier: MIT
#include "sheet/ShownText.h"

#include <algorithm>

namespace holvane {

QString shown_text(const QString &text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    qsizetype keep = std::max<qsizetype>(0, most - 1);
    // Never half a surrogate pair.
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep) + u'\u2026';
}

} // namespace holvane
