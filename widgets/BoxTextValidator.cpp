// SPDX-License-Identifier: MIT
#include "widgets/BoxTextValidator.h"

#include "compute/BoxText.h"

#include <algorithm>

QValidator::State TBoxTextValidator::validate(QString &input, int &pos) const
{
    if (holvane::has_control_character(input)) {
        // The changed part lies between the longest common start and the longest common end of
        // the text before and after the change.
        const qsizetype limit = std::min(input.size(), m_last.size());
        qsizetype head = 0;
        while (head < limit && input[head] == m_last[head])
            ++head;
        qsizetype tail = 0;
        while (tail < limit - head &&
               input[input.size() - 1 - tail] == m_last[m_last.size() - 1 - tail])
            ++tail;
        const QString inserted =
            holvane::clean_box_text(QStringView(input).mid(head, input.size() - head - tail));
        // What the box held before had no control character, but clean it as well in case the
        // box was filled before this validator was set.
        input = holvane::clean_box_text(QStringView(input).left(head)) + inserted +
                holvane::clean_box_text(QStringView(input).right(tail));
        pos = static_cast<int>(std::min(input.size(), head + inserted.size()));
    }
    m_last = input;
    return Acceptable;
}
