// SPDX-License-Identifier: MIT
// The Open and Save commands of the main window and the folder their dialogs start in. The
// file itself is the data-file library's business (datafile/DataFile.h); this file shows the
// dialogs, moves the twelve values between the controls and the library, and reports what the
// library could not do.
#include "app/MainUnit.h"
#include "datafile/DataFile.h"
#include "widgets/ErrorReport.h"
#include "widgets/RecentFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <exception>

// MyAppData itself is defined with the window, in app/MainUnit.cpp.

namespace {

using holvane::dataFileEntries;
using holvane::DataFileEntry;
using holvane::DataFileEntryKind;
using holvane::DataFileValues;

// The window's property that keeps the full path chosen in the previous Open: the open dialog
// shows that name again, while the save dialog always starts with an empty name.
constexpr char openFileNameProperty[] = "OpenDialog1.FileName";

const QString fileSuffix = QStringLiteral("hvfile");
// "All Files" is "*" here: "*.*" would hide names without a dot.
QStringList fileFilters()
{
    return {TMainForm::tr("HV Files (*.hvfile)"), TMainForm::tr("All Files (*)")};
}

// What both dialogs share: their design name, the suffix, the filters and the starting folder.
void prepareDialog(QFileDialog &dialog, const QString &name, QFileDialog::AcceptMode mode,
                   QFileDialog::FileMode fileMode)
{
    dialog.setObjectName(name);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    dialog.setDefaultSuffix(fileSuffix);
    dialog.setDirectory(MyAppData);
    dialog.setNameFilters(fileFilters());
    dialog.selectNameFilter(fileFilters().first());
}

QLineEdit *editOf(const TMainForm &form, const DataFileEntry &entry)
{
    return form.findChild<QLineEdit *>(entry.control.toString());
}

QCheckBox *checkBoxOf(const TMainForm &form, const DataFileEntry &entry)
{
    return form.findChild<QCheckBox *>(entry.control.toString());
}

} // namespace

void TMainForm::GetMyAppData()
{
    MyAppData = qEnvironmentVariable("HOME");
    // QFileInfo follows symbolic links, so a link to a directory counts as one.
    if (!QFileInfo(MyAppData).isDir())
        MyAppData = QCoreApplication::applicationDirPath() + u'/';

    // With their starting folder known, Open and Save (Ctrl+O, Ctrl+S) are available; the menu
    // is built disabled until then.
    for (QAction *command : {MenuOpen, MenuSave}) {
        if (command)
            command->setEnabled(true);
    }
}

// Both dialogs are made afresh for each command, as children of the window named as in the
// design, and prepared the same way each time: they always start in MyAppData.
void TMainForm::save_file()
{
    QFileDialog dialog(this);
    prepareDialog(dialog, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave,
                  QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false); // ask before replacing a file
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    save_to(dialog.selectedFiles().constFirst());
}

void TMainForm::load_file()
{
    QFileDialog dialog(this);
    prepareDialog(dialog, QStringLiteral("OpenDialog1"), QFileDialog::AcceptOpen,
                  QFileDialog::ExistingFile);
    // The previous Open's choice, offered again by name in the starting folder.
    const QString previous = property(openFileNameProperty).toString();
    if (!previous.isEmpty())
        dialog.selectFile(QFileInfo(previous).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    setProperty(openFileNameProperty, chosen);
    load_from(chosen);
}

bool TMainForm::save_to(const QString &path)
{
    DataFileValues values;
    for (const DataFileEntry &entry : dataFileEntries) {
        if (entry.kind == DataFileEntryKind::Text)
            values.texts[entry.slot] = editOf(*this, entry)->text();
        else
            values.flags[entry.slot] = checkBoxOf(*this, entry)->isChecked();
    }
    const holvane::DataFileResult saved = holvane::saveDataFile(path, values);
    if (!saved.ok())
        holvane::reportError(saved.error);
    else
        RecentFiles->add(path);
    return saved.ok();
}

bool TMainForm::load_from(const QString &path)
{
    // The whole file is read before the first control changes, so a failure leaves them all
    // as they were.
    const holvane::DataFileResult opened = holvane::openDataFile(path);
    if (!opened.ok()) {
        holvane::reportError(opened.error);
        return false;
    }

    // One control at a time, in table order: each real change runs the control's change
    // handlers, and so a full computation, before the next value is set. That computation may
    // empty a min box whose max box holds the plus/minus notation; the min box's own value is
    // assigned afterwards, as the order of the entries says. A control that already holds its
    // value is left alone and raises nothing.
    for (const DataFileEntry &entry : dataFileEntries) {
        if (entry.kind == DataFileEntryKind::Text) {
            QLineEdit *edit = editOf(*this, entry);
            const QString &text = opened.values.texts[entry.slot];
            if (edit->text() != text)
                edit->setText(text);
        } else {
            QCheckBox *box = checkBoxOf(*this, entry);
            const bool checked = opened.values.flags[entry.slot];
            if (box->isChecked() != checked)
                box->setChecked(checked);
        }
    }
    RecentFiles->add(path);
    return true;
}

void TMainForm::MenuOpenClick()
{
    holvane::runReported([this] { load_file(); });
}

void TMainForm::MenuSaveClick()
{
    holvane::runReported([this] { save_file(); });
}
