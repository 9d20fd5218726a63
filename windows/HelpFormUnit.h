// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

// The help window: one scrollable page explaining the program. Built once at start-up and only
// hidden when closed.
class THelpForm : public QWidget
{
    Q_OBJECT

public:
    explicit THelpForm(QWidget *parent = nullptr);
};

extern THelpForm *HelpForm;
