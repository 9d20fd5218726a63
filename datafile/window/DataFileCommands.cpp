// SPDX-License-Identifier: MIT
// placeholder: the Open and Save commands of the main window land here.
#include "app/MainUnit.h"

// MyAppData itself is defined with the window, in app/MainUnit.cpp.

void TMainForm::GetMyAppData() {}
void TMainForm::save_file() {}
void TMainForm::load_file() {}
bool TMainForm::save_to(const QString &) { return false; }
bool TMainForm::load_from(const QString &) { return false; }
void TMainForm::MenuOpenClick() {}
void TMainForm::MenuSaveClick() {}
