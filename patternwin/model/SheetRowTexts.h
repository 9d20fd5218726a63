// SPDX-License-Identifier: MIT
#pragma once

#include "pattern/Columns.h"
#include "pattern/PatternFit.h"
#include "pattern/Row.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string_view>

// What the Pattern window's sheet shows of a row, in words, numbers and colours: the cells as
// typed and as read, the results in the locale's decimal point, the verdicts red where they
// decide, the tooltips with a row's working, its message and how it agrees with the CMM's. It
// reads the document's rows and the last evaluation through TPatternModel's public functions
// and keeps nothing of its own.
namespace holvane {

class TPatternModel;

class SheetRowTexts
{
    Q_DECLARE_TR_FUNCTIONS(holvane::SheetRowTexts)

public:
    explicit SheetRowTexts(const TPatternModel &model)
        : m_model(model)
    {}

    // A cell of an input column, or of a result column (pattern::SheetResultColumns), in a role
    // of the table model (Qt::DisplayRole, Qt::ToolTipRole, Qt::BackgroundRole...).
    QVariant inputData(int row, int column, int role) const;
    QVariant resultData(int row, pattern::ResultColumn field, int role) const;
    // The row's header: its number and its ID, a datum row's letter, tint and tooltip.
    QVariant rowHeader(int row, int role) const;

    // How the row's results follow from its cells (pattern/RowWorking.h), one step a line, in
    // the locale's decimal point; an error row's message; nothing for a blank row.
    QStringList workingLines(int row) const;
    // A row's message with the column named as the sheet names it: "Measured X: empty, but a
    // value is required".
    QString messageText(std::string_view message) const;
    // How the CMM's position or status differs from Holvane's; empty when it does not.
    QString cmmToolTip(int row, int column) const;

private:
    // A row's last evaluation as the texts read it (a blank row's: empty results).
    struct Evaluated
    {
        bool blank;
        const pattern::RowResult &result;
        const pattern::FittedRow &fitted;
        pattern::Verdict final;
    };
    Evaluated evaluated(int row) const;
    QString displayName(std::string_view libraryName) const;
    QStringList datumWorkingLines(int row) const;
    QString bindingText(int pattern) const;

    const TPatternModel &m_model;
};

} // namespace holvane
