// SPDX-License-Identifier: MIT
#include "app/MainUnit.h"

TMainForm *MainForm = nullptr;
QString MyAppData;

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent) {}
TMainForm::~TMainForm() = default;
void TMainForm::calculate() {}
void TMainForm::error_result() {}
void TMainForm::error_message(const QString &) {}
void TMainForm::set_tab_order() {}
void TMainForm::FormCreate() {}
void TMainForm::FormResize() {}
void TMainForm::ToleranceChangeTracking(QLineEdit *) {}
void TMainForm::ToleranceChange(QLineEdit *) {}
void TMainForm::ToleranceCanFocus(QLineEdit *) {}
void TMainForm::DiaCheckboxClick() {}
void TMainForm::MMCCheckboxChange() {}
void TMainForm::HelpButtonClick() {}
void TMainForm::ClearButtonClick() {}
void TMainForm::CloseButtonClick() {}
void TMainForm::MenuHelpClick() {}
void TMainForm::MenuAboutClick() {}
void TMainForm::MenuOnTopClick() {}
void TMainForm::MenuQuitClick() {}
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    return QMainWindow::eventFilter(watched, event);
}
void TMainForm::closeEvent(QCloseEvent *event) { QMainWindow::closeEvent(event); }
void TMainForm::showEvent(QShowEvent *event) { QMainWindow::showEvent(event); }
void TMainForm::build_controls() {}
void TMainForm::build_menu() {}
void TMainForm::wire_events() {}
void TMainForm::run_calculate() {}
void TMainForm::take_nested_failure() {}
void TMainForm::report_failure(const QString &) {}
