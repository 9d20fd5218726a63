// SPDX-License-Identifier: MIT
// The Pattern window's file commands: Open, Save, Save As and Import with their dialogs, and the
// question about unsaved changes. The files themselves are SheetFile's business.
#include "patternwin/window/PatternUnit.h"

#include "datafile/SafeFile.h"
#include "pattern/Columns.h"
#include "patternwin/dialogs/ImportDialog.h"
#include "patternwin/model/SheetFile.h"
#include "patternwin/views/CapabilityView.h"
#include "patternwin/views/SheetView.h"
#include "sheet/ImportGuess.h"
#include "widgets/DelayedProgress.h"
#include "widgets/ErrorReport.h"
#include "widgets/RecentFiles.h"

#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QUndoStack>

using holvane::CellEdit;
using holvane::SheetRow;
using holvane::TPatternModel;
using holvane::pattern::Column;
using Fit = holvane::pattern::FitMode;

bool TPatternForm::hasUnsavedChanges() const
{
    return !unsavedChanges().isEmpty();
}

QStringList TPatternForm::unsavedChanges() const
{
    QStringList changes;
    if (!Model->undoStack()->isClean())
        changes << tr("rows");
    if (fitMode() != m_doc.savedFit || MaxShift->text() != m_doc.savedMaxShift ||
        DecisionRule->currentIndex() != m_doc.savedRule ||
        Uncertainty->text() != m_doc.savedUncertainty)
        changes << tr("fit settings");
    if (m_hidden != m_doc.savedHidden)
        changes << tr("hidden columns");
    const holvane::capability::CapabilityTarget &target = Model->capabilityTarget();
    if (target.ppk != m_doc.savedTarget.ppk ||
        target.byLowerBound != m_doc.savedTarget.byLowerBound)
        changes << tr("capability target");
    if (m_doc.comments != m_doc.savedComments)
        changes << tr("report fields kept in the file");
    return changes;
}

bool TPatternForm::maySaveOrDiscard()
{
    // Text typed into a cell whose editor is still open is an unsaved change too: without
    // this, Open or Quit would find the sheet unchanged, and the editor would commit only as
    // the next dialog took the focus, to be lost without a question.
    Sheet->commitEdit();
    const QStringList changes = unsavedChanges();
    if (changes.isEmpty())
        return true;
    // The question is about this window's rows: show them.
    show();
    raise();
    activateWindow();
    QMessageBox box(
        QMessageBox::Warning, tr("Holvane Pattern"),
        changes.size() == 1 && !Model->undoStack()->isClean()
            ? tr("The pattern sheet's rows have changes that are not saved.")
        : changes.size() == 1
            ? tr("Only the pattern sheet's %1 have changed since it was saved; "
                 "its rows have not.")
                  .arg(changes.first())
            : tr("The pattern sheet's %1 and %2 have changes that are not saved.")
                  .arg(changes.mid(0, changes.size() - 1).join(tr(", ")), changes.last()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("UnsavedChangesBox"));
    box.setInformativeText(tr("Save them first?"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return save();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

namespace {

const QString LastFolderKey = QStringLiteral("pattern/lastFolder");

} // namespace

QString TPatternForm::dialogFolder() const
{
    if (!m_doc.path.isEmpty())
        return QFileInfo(m_doc.path).absolutePath();
    if (const QString last = remembered_folder(LastFolderKey); !last.isEmpty())
        return last;
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QDir::currentPath();
}

void TPatternForm::rememberFolder(const QString &chosenFile)
{
    remember_folder(LastFolderKey, chosenFile);
}

void TPatternForm::newFile()
{
    if (!maySaveOrDiscard())
        return;
    m_doc = Document{};
    m_fileNote.clear();
    Model->setSheet({}, {});
    Model->setCapabilityTarget({});
    Capability->refresh();
    {
        const QSignalBlocker quietFit(FitMode);
        const QSignalBlocker quietShift(MaxShift);
        setFitMode(Fit::None);
        MaxShift->clear();
    }
    m_doc.savedFit = fitMode();
    m_doc.savedMaxShift = MaxShift->text();
    applyFitSettings();
    sizeColumns();
    Sheet->setCurrentIndex(Model->index(0, 0));
    updateViews();
    Sheet->setFocus();
}

namespace {

int fileProgressDelay = 300; // ms

// The progress of a file being read: after fileProgressDelay, a dialog with the part read and
// Cancel (widgets/DelayedProgress.h, as a report shows its progress).
holvane::ReadProgress readProgress(holvane::DelayedProgress &progress, const QString &path)
{
    return [&progress, name = QFileInfo(path).fileName()](qint64 done, qint64 total) {
        const QLocale locale;
        return progress.proceed(
            TPatternForm::tr("Reading %1: %2 of %3...")
                .arg(name, locale.formattedDataSize(done, 1, QLocale::DataSizeIecFormat),
                     locale.formattedDataSize(total, 1, QLocale::DataSizeIecFormat)),
            done, total);
    };
}

} // namespace

void TPatternForm::setFileProgressDelay(int milliseconds)
{
    fileProgressDelay = milliseconds;
}

bool TPatternForm::openFile(const QString &path)
{
    // The whole file is read before the sheet changes, so a failure or Cancel leaves it as it
    // was.
    holvane::SheetReadResult read;
    {
        holvane::DelayedProgress progress(*this, tr("Open"), QStringLiteral("FileProgress"),
                                          fileProgressDelay);
        read = holvane::read_sheet_file(path, readProgress(progress, path));
    }
    if (read.cancelled)
        return false;
    if (!read.ok()) {
        holvane::reportError(read.error);
        return false;
    }
    holvane::SheetFileContent &content = read.content;
    m_doc.path = content.fromQif ? QString() : path; // a save never writes over a QIF file
    m_fileNote = content.qifNote;
    m_doc.comments = content.comments;
    m_doc.savedComments = m_doc.comments;
    // The report fields are the file's own: those its "#" lines keep (a QIF file's units among
    // them), else none; never what another file or window had.
    m_doc.reportFields = fileHasReportFields() ? holvane::from_comment_lines(m_doc.comments)
                                               : holvane::ReportFields{};
    m_doc.delimiter = content.delimiter;
    Model->setSheet(content.extraNames, std::move(content.rows));
    {
        // The settings the file was saved with, read as holvane-batch reads the file: a file
        // that names no fit has none and no max shift, whatever the sheet before it had.
        const QSignalBlocker quietFit(FitMode);
        const QSignalBlocker quietShift(MaxShift);
        const QSignalBlocker quietRule(DecisionRule);
        const QSignalBlocker quietU(Uncertainty);
        setFitMode(content.fit.value_or(Fit::None));
        MaxShift->setText(content.maxShift ? numberText(*content.maxShift) : QString());
        // The command line holds the rule where one was chosen; none is the simple rule.
        setDecisionRule(content.decisionRule.value_or(holvane::pattern::DecisionRule::Simple));
        Uncertainty->setText(content.uncertainty ? numberText(*content.uncertainty) : QString());
    }
    m_hidden = content.hiddenColumns;
    Model->setCapabilityTarget(
        content.capabilityTarget.value_or(holvane::capability::CapabilityTarget{}));
    m_doc.savedTarget = Model->capabilityTarget();
    Capability->refresh(); // the view shows the file's target
    m_doc.savedFit = fitMode();
    m_doc.savedMaxShift = MaxShift->text();
    m_doc.savedRule = DecisionRule->currentIndex();
    m_doc.savedUncertainty = Uncertainty->text();
    applyFitSettings();
    applyHiddenColumns();
    m_doc.savedHidden = m_hidden;
    sizeColumns();
    Sheet->setCurrentIndex(Model->index(0, 0));
    // The file opens at its first column, even where its fit brought the results into view.
    Sheet->scrollTo(Model->index(0, 0));
    Sheet->horizontalScrollBar()->setValue(Sheet->horizontalScrollBar()->minimum());
    // A file without serials has no capability to show, even where the view was opened by hand.
    if (Model->serialColumn() < 0)
        CapabilityDock->hide();
    updateViews();
    RecentFiles->add(path);
    if (content.cellsCleaned > 0)
        holvane::reportError(tr("File %1 held control characters in %2 cells. A cell keeps what "
                                "an input box keeps: the text before a line break or tab, "
                                "without other control characters; a save writes the cells as "
                                "shown.")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(content.cellsCleaned));
    return true;
}

bool TPatternForm::saveTo(const QString &path)
{
    holvane::SheetSaveSettings settings;
    settings.comments = m_doc.comments;
    settings.delimiter = m_doc.delimiter;
    settings.fit = fitMode();
    settings.maxShift = maxShift();
    if (decisionRule() != holvane::pattern::DecisionRule::Simple || uncertainty())
        settings.decisionRule = decisionRule();
    settings.uncertainty = uncertainty();
    settings.hiddenColumns = m_hidden;
    settings.capabilityTarget = Model->capabilityTarget();
    const QString error = holvane::write_sheet_file(path, *Model, settings);
    if (!error.isEmpty()) {
        holvane::reportError(error);
        return false;
    }
    m_doc.path = path;
    m_doc.savedFit = fitMode();
    m_doc.savedMaxShift = MaxShift->text();
    m_doc.savedRule = DecisionRule->currentIndex();
    m_doc.savedUncertainty = Uncertainty->text();
    m_doc.savedHidden = m_hidden;
    m_doc.savedTarget = Model->capabilityTarget();
    m_doc.savedComments = m_doc.comments;
    Model->undoStack()->setClean();
    updateTitle();
    RecentFiles->add(path);
    return true;
}

void TPatternForm::open()
{
    if (!maySaveOrDiscard())
        return;
    QFileDialog dialog(this, tr("Open Pattern"), dialogFolder());
    dialog.setObjectName(QStringLiteral("PatternOpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {tr("CSV files (*.csv)"), tr("QIF results files (*.qif *.QIF)"), tr("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    rememberFolder(dialog.selectedFiles().constFirst());
    openFile(dialog.selectedFiles().constFirst());
}

bool TPatternForm::save()
{
    Sheet->commitEdit(); // the text being typed is saved with the rest
    return m_doc.path.isEmpty() ? saveAs() : saveTo(m_doc.path);
}

bool TPatternForm::saveAs()
{
    Sheet->commitEdit();
    QFileDialog dialog(this, tr("Save Pattern"), dialogFolder());
    dialog.setObjectName(QStringLiteral("PatternSaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({tr("CSV files (*.csv)"), tr("All files (*)")});
    if (!m_doc.path.isEmpty())
        dialog.selectFile(QFileInfo(m_doc.path).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    rememberFolder(dialog.selectedFiles().constFirst());
    return saveTo(dialog.selectedFiles().constFirst());
}

QList<SheetRow> TPatternForm::sheetRows(const QList<SheetRow> &imported, const QList<int> &mapping)
{
    // Each column chosen, where the sheet has it; a column it lacks (a serial, a CMM's status)
    // is added for it.
    QList<int> columns(mapping.size(), -1);
    for (int entry = 0; entry < mapping.size(); ++entry) {
        const bool filled = mapping[entry] >= 0 || entry == int(Column::Feature) ||
                            entry == int(Column::Modifier) || entry == int(Column::Tolerance);
        if (filled)
            columns[entry] = Model->addSheetColumn(entry);
    }
    QList<SheetRow> rows;
    rows.reserve(imported.size());
    for (const SheetRow &from : imported) {
        SheetRow row;
        row.note = from.note;
        row.cells.resize(Model->inputColumnCount());
        for (int entry = 0; entry < columns.size(); ++entry)
            if (columns[entry] >= 0)
                row.cells[columns[entry]] = from.cells.value(entry);
        rows.append(std::move(row));
    }
    return rows;
}

void TPatternForm::importRows()
{
    QFileDialog dialog(this, tr("Import Features"), dialogFolder());
    dialog.setObjectName(QStringLiteral("PatternImportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({tr("CSV and text files (*.csv *.txt *.tsv)"),
                           tr("QIF results files (*.qif *.QIF)"), tr("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    rememberFolder(dialog.selectedFiles().constFirst());
    importFile(dialog.selectedFiles().constFirst());
}

bool TPatternForm::importFile(const QString &path)
{
    QString error;
    holvane::ImportTable table;
    {
        holvane::DelayedProgress progress(*this, tr("Import"), QStringLiteral("FileProgress"),
                                          fileProgressDelay);
        holvane::ImportRead read = holvane::read_import_file(path, readProgress(progress, path));
        if (read.cancelled)
            return false;
        error = read.error;
        table = std::move(read.table);
        if (error.isEmpty() && table.records.isEmpty())
            error = tr("the file holds no rows");
    }
    if (!error.isEmpty()) {
        holvane::reportError(
            tr("Cannot import file %1:\n%2.").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    TImportDialog dialog(path, std::move(table), this);
    // The IDs of the sheet's patterns the rows would join (those of parts without a serial:
    // imported rows have none).
    const int serialColumn = Model->inputColumnNamed(
        QString::fromLatin1(holvane::pattern::SerialColumnName.data(),
                            qsizetype(holvane::pattern::SerialColumnName.size())));
    QList<std::pair<QString, QString>> ids;
    for (int r = 0; r < Model->sheetRowCount(); ++r)
        if (serialColumn < 0 || Model->cellText(r, serialColumn).trimmed().isEmpty())
            ids.append(
                {Model->cellText(r, int(Column::Pattern)), Model->cellText(r, int(Column::Id))});
    dialog.setSheetIds(std::move(ids));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<SheetRow> rows = sheetRows(dialog.rows(), dialog.mapping());
    if (rows.isEmpty())
        return false;
    if (dialog.replaces()) {
        // One step of the history: the new rows in, the old ones out.
        QList<int> old;
        for (int r = 0; r < Model->sheetRowCount(); ++r)
            old << r;
        QUndoStack *undo = Model->undoStack();
        undo->beginMacro(tr("Import"));
        Model->insertSheetRows(Model->sheetRowCount(), rows, tr("Import"));
        Model->removeSheetRows(old, tr("Import"));
        undo->endMacro();
        Sheet->setCurrentIndex(Model->index(0, 0));
        Sheet->scrollTo(Model->index(0, 0));
    } else {
        addRows(rows, tr("Import"));
    }
    sizeColumns();
    return true;
}
