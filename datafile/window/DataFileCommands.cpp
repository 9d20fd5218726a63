// SPDX-License-Identifier: MIT
// The Open and Save commands of the main window and the folder their dialogs start in. The file
// format itself is datafile/DataFile.h; this file only moves the twelve values between the
// controls and a file, and shows the dialogs.
#include "app/MainUnit.h"
#include "datafile/DataFile.h"
#include "widgets/ErrorReport.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>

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
const QStringList fileFilters = {QStringLiteral("HV Files (*.hvfile)"),
                                 QStringLiteral("All Files (*)")};

// What both dialogs share: their design name, the suffix, the filters and the starting folder.
void prepareDialog(QFileDialog &dialog, const QString &name, QFileDialog::AcceptMode mode,
                   QFileDialog::FileMode fileMode)
{
    dialog.setObjectName(name);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    dialog.setDefaultSuffix(fileSuffix);
    dialog.setDirectory(MyAppData);
    dialog.setNameFilters(fileFilters);
    dialog.selectNameFilter(fileFilters.first());
}

QLineEdit *editOf(const TMainForm &form, const DataFileEntry &entry)
{
    return form.findChild<QLineEdit *>(entry.control.toString());
}

QCheckBox *checkBoxOf(const TMainForm &form, const DataFileEntry &entry)
{
    return form.findChild<QCheckBox *>(entry.control.toString());
}

QString fileMessage(const char *what, const QString &path, const QString &reason)
{
    return QCoreApplication::translate("TMainForm", what)
        .arg(QDir::toNativeSeparators(path), reason);
}

// Reads a whole existing file. False after reporting when the file exists but cannot be read;
// a file that does not exist (a dangling link included) gives no bytes.
bool readExisting(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        holvane::reportError(fileMessage("Cannot read file %1:\n%2.", path, file.errorString()));
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        holvane::reportError(fileMessage("Cannot read file %1:\n%2.", path, file.errorString()));
        return false;
    }
    return true;
}

// Runs a command so that nothing it throws crosses the Qt frame that called it.
template <typename Command> void guarded(Command command)
{
    try {
        command();
    } catch (const std::exception &e) {
        holvane::reportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        holvane::reportError(QCoreApplication::translate("TMainForm", "Unexpected error."));
    }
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
    // The existing file is read first so that its other sections survive; if that fails,
    // nothing is written.
    QByteArray existing;
    if (!readExisting(path, existing))
        return false;

    DataFileValues values;
    for (const DataFileEntry &entry : dataFileEntries) {
        if (entry.kind == DataFileEntryKind::Text)
            values.texts[entry.slot] = editOf(*this, entry)->text();
        else
            values.flags[entry.slot] = checkBoxOf(*this, entry)->isChecked();
    }
    const QByteArray bytes = holvane::updateDataFile(existing, values);

    // Written beside the target and renamed over it only when complete, so a failed write
    // leaves the old file whole. QSaveFile follows a symbolic link to its target and gives the
    // new file the old one's permissions. Where no file can be created beside the target, a
    // writable target is written in place instead.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        holvane::reportError(fileMessage("Cannot write file %1:\n%2.", path, file.errorString()));
        return false;
    }
    return true;
}

bool TMainForm::load_from(const QString &path)
{
    // The whole file is read before the first control changes, so a failure leaves them all
    // as they were. Open never writes to the file.
    QByteArray bytes;
    if (!readExisting(path, bytes))
        return false;
    const DataFileValues values = holvane::readDataFile(bytes);

    // One control at a time, in table order: each real change runs the control's change
    // handlers, and so a full computation, before the next value is set. That computation may
    // empty a min box whose max box holds the plus/minus notation; the min box's own value is
    // assigned afterwards, as the order of the entries says. A control that already holds its
    // value is left alone and raises nothing.
    for (const DataFileEntry &entry : dataFileEntries) {
        if (entry.kind == DataFileEntryKind::Text) {
            QLineEdit *edit = editOf(*this, entry);
            const QString &text = values.texts[entry.slot];
            if (edit->text() != text)
                edit->setText(text);
        } else {
            QCheckBox *box = checkBoxOf(*this, entry);
            const bool checked = values.flags[entry.slot];
            if (box->isChecked() != checked)
                box->setChecked(checked);
        }
    }
    return true;
}

void TMainForm::MenuOpenClick()
{
    guarded([this] { load_file(); });
}

void TMainForm::MenuSaveClick()
{
    guarded([this] { save_file(); });
}
