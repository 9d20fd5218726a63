// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// The About box: product title and version over an animated ring of stars. Shown modally.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);
};

extern TAboutBox *AboutBox;
