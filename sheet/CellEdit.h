// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace holvane {

// One cell of the Pattern window's sheet and the text it takes (or holds, for a copy).
struct CellEdit
{
    int row = 0;
    int column = 0;
    QString text;
};

} // namespace holvane
