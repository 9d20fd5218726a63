// SPDX-License-Identifier: MIT
#pragma once

// A pattern row written as "column=text" pairs, for the tests of the pattern library.

#include "pattern/Columns.h"
#include "pattern/Row.h"

#include <QStringList>
#include <QtGlobal>

#include <map>
#include <string>

namespace testsupport {

class Cells
{
public:
    // The pairs of base first, then those of pairs, which replace a column of base.
    explicit Cells(const QStringList &pairs, const QStringList &base = {})
    {
        for (const QStringList *list : {&base, &pairs})
            for (const QString &pair : *list) {
                const qsizetype equals = pair.indexOf(u'=');
                const std::string name = pair.left(equals).toStdString();
                const auto column = holvane::pattern::column_from_header(name);
                if (!column)
                    qFatal("no column %s", name.c_str());
                m_text[*column] = pair.mid(equals + 1).toStdString();
            }
        for (const auto &[column, text] : m_text)
            m_cells[column] = text;
    }
    const holvane::pattern::RowCells &cells() const { return m_cells; }

private:
    std::map<holvane::pattern::Column, std::string> m_text;
    holvane::pattern::RowCells m_cells;
};

} // namespace testsupport
