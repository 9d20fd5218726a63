// SPDX-License-Identifier: MIT
#include "windows/AboutUnit.h"

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(305, 273);
}
