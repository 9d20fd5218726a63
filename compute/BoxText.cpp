// SPDX-License-Identifier: MIT
#include "compute/BoxText.h"

namespace holvane {

QString clean_box_text(QStringView inserted)
{
    QString kept;
    kept.reserve(inserted.size());
    for (const QChar c : inserted) {
        if (c == u'\r' || c == u'\n' || c == u'\t')
            break;
        if (c.category() != QChar::Other_Control)
            kept.append(c);
    }
    return kept;
}

bool has_control_character(QStringView text)
{
    for (const QChar c : text) {
        // ASCII without a look-up: its controls are U+0000 to U+001F and U+007F.
        const char16_t u = c.unicode();
        if (u < 0x80 ? u < 0x20 || u == 0x7f : c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace holvane
