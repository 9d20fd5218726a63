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
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace holvane
