// SPDX-License-Identifier: MIT
#include "windows/HelpFormUnit.h"

THelpForm *HelpForm = nullptr;

THelpForm::THelpForm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Holvane Help"));
    resize(554, 351);
}
