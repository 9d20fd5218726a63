// SPDX-License-Identifier: MIT
// The Print command of the main window: the print dialog, and the picture of the window's
// scaled layout handed to the print library (print/PrintContent.h), whose errors are reported
// here.
#include "app/MainUnit.h"
#include "print/PrintContent.h"
#include "widgets/ErrorReport.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QSizeF>
#include <QWidget>

#include <exception>

using namespace Qt::StringLiterals;

void TMainForm::PrintButtonClick()
{
    try {
        // The dialog, and with it the printer it configures, belongs to the window: the printer,
        // paper and resolution chosen stay selected for the next Print.
        auto *dialog = findChild<QPrintDialog *>(u"PrintDialog1"_s, Qt::FindDirectChildrenOnly);
        if (!dialog) {
            dialog = new QPrintDialog(this);
            dialog->setObjectName(u"PrintDialog1"_s);
        }
        if (dialog->exec() != QDialog::Accepted)
            return;
        print_to(*dialog->printer());
    } catch (const std::exception &e) {
        holvane::reportError(tr("Printing failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void TMainForm::print_to(QPrinter &printer)
{
    // The picture's ratio follows the layout's current size, its float Width and Height.
    const QObject *layout = findChild<const QObject *>(u"ScaledLayout1"_s);
    if (!layout || !Content || Content->width() <= 0 || Content->height() <= 0) {
        holvane::reportError(tr("Printing failed: the window has no layout to print."));
        return;
    }
    const QSizeF layoutSize(layout->property("Width").toFloat(),
                            layout->property("Height").toFloat());
    if (const holvane::PrintResult printed = holvane::printContent(*Content, layoutSize, printer);
        !printed.ok())
        holvane::reportError(printed.error);
}
