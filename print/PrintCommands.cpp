// SPDX-License-Identifier: MIT
// placeholder: the Print command of the main window lands here.
#include "app/MainUnit.h"

void TMainForm::PrintButtonClick() {}
void TMainForm::print_to(QPrinter &) {}
