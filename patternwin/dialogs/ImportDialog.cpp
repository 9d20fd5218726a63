// SPDX-License-Identifier: MIT
#include "patternwin/dialogs/ImportDialog.h"

#include "pattern/Columns.h"
#include "pattern/RepeatedIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

using holvane::TPatternModel;
using holvane::pattern::Column;

namespace {

// Lets the user match the columns of an imported table to the sheet's columns and turns its
// records into sheet rows. The header row drives rebuild(), which refills the preview and the
// column boxes with a fresh guess and ends in check(). A changed column box runs check() too,
// which derives the message, the warning and the state of the Import button from mapping() and
// rows(). Both read the widgets on each call, so their answers follow the boxes as they stand.
// Numbers shown to the user count from 1, the stored ones from 0.
constexpr int PreviewRows = 8;

} // namespace

TImportDialog::TImportDialog(const QString &fileName, holvane::ImportTable table, QWidget *parent)
    : QDialog(parent)
    , m_table(std::move(table))
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(tr("Import %1").arg(QFileInfo(fileName).fileName()));
    resize(900, 640);

    HeaderRow = new QSpinBox(this);
    HeaderRow->setObjectName(QStringLiteral("ImportHeaderRow"));
    // The upper limit is held at 1 so that an empty table still gives a valid range.
    HeaderRow->setRange(1, std::max<int>(1, int(m_table.records.size())));
    Preview = new QTableWidget(this);
    Preview->setObjectName(QStringLiteral("ImportPreview"));
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->verticalHeader()->setVisible(false);

    // Every column a sheet can have, in three columns of boxes.
    auto *grid = new QGridLayout;
    const int count = holvane::import_column_count();
    // Rounds up so that three columns are enough for all entries: 17 entries give (17 + 2) / 3 = 6
    // in each, the last column holding 5.
    const int perColumn = (count + 2) / 3;
    for (int c = 0; c < count; ++c) {
        auto *combo = new QComboBox(this);
        const std::string_view name = holvane::pattern::sheet_columns()[std::size_t(c)].name;
        combo->setObjectName(QStringLiteral("Map_") +
                             QString::fromLatin1(name.data(), qsizetype(name.size())));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(10);
        connect(combo, &QComboBox::currentIndexChanged, this, &TImportDialog::check);
        Map.append(combo);
        auto *label = new QLabel(TPatternModel::sheetColumnTitle(c) + u':', this);
        label->setBuddy(combo);
        // Fills downwards first, and each column of boxes takes two grid columns, label and box.
        // With 6 to a column, entry 7 goes to row 1, its label in grid column 2 and its box in 3.
        const int row = c % perColumn, column = (c / perColumn) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(combo, row, column + 1);
    }
    // The odd grid columns hold the boxes; they take the spare width and the labels keep theirs.
    for (int column = 1; column < 6; column += 2)
        grid->setColumnStretch(column, 1);

    // Columns the file lacks: one value for every row.
    DefaultFeature = new QComboBox(this);
    DefaultFeature->setObjectName(QStringLiteral("ImportDefaultFeature"));
    DefaultFeature->addItems({QStringLiteral("hole"), QStringLiteral("pin"), QStringLiteral("slot"),
                              QStringLiteral("tab")});
    DefaultModifier = new QComboBox(this);
    DefaultModifier->setObjectName(QStringLiteral("ImportDefaultModifier"));
    DefaultModifier->addItems(
        {QStringLiteral("RFS"), QStringLiteral("MMC"), QStringLiteral("LMC")});
    DefaultTolerance = new QLineEdit(this);
    DefaultTolerance->setObjectName(QStringLiteral("ImportDefaultTolerance"));
    DefaultTolerance->setPlaceholderText(tr("empty"));
    DefaultTolerance->setMaximumWidth(110);
    connect(DefaultTolerance, &QLineEdit::textChanged, this, &TImportDialog::check);
    auto *defaults = new QHBoxLayout;
    defaults->addWidget(new QLabel(tr("Where no column is chosen, every row takes:"), this));
    const auto addDefault = [this, defaults](Column column, QWidget *box) {
        auto *label = new QLabel(TPatternModel::sheetColumnTitle(int(column)) + u':', this);
        label->setBuddy(box);
        defaults->addSpacing(8);
        defaults->addWidget(label);
        defaults->addWidget(box);
    };
    addDefault(Column::Feature, DefaultFeature);
    addDefault(Column::Modifier, DefaultModifier);
    addDefault(Column::Tolerance, DefaultTolerance);
    defaults->addStretch(1);

    Append = new QRadioButton(tr("&Append to the sheet's rows"), this);
    Append->setObjectName(QStringLiteral("ImportAppend"));
    Append->setChecked(true);
    Replace = new QRadioButton(tr("&Replace the sheet's rows"), this);
    Replace->setObjectName(QStringLiteral("ImportReplace"));
    // One connection covers both buttons: they share a parent and exclude each other, so choosing
    // either toggles Replace. The duplicate warning depends on it, since appended rows meet the
    // IDs already in the sheet.
    connect(Replace, &QRadioButton::toggled, this, &TImportDialog::check);
    auto *where = new QHBoxLayout;
    where->addWidget(Append);
    where->addWidget(Replace);
    where->addStretch(1);

    m_duplicates = new QLabel(this);
    m_duplicates->setObjectName(QStringLiteral("ImportDuplicates"));
    m_duplicates->setWordWrap(true);
    QPalette red = m_duplicates->palette();
    red.setColor(QPalette::WindowText, QColor(0xc6, 0x28, 0x28));
    m_duplicates->setPalette(red);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("The column names are in row"), this));
    top->addWidget(HeaderRow);
    top->addWidget(new QLabel(tr("of the file."), this));
    top->addStretch(1);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("ImportProblem"));
    m_problem->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(tr("Import"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Preview, 1);
    auto *mapTitle =
        new QLabel(tr("Take each column of the sheet from this column of the file:"), this);
    layout->addWidget(mapTitle);
    layout->addLayout(grid);
    layout->addLayout(defaults);
    layout->addLayout(where);
    layout->addWidget(m_problem);
    layout->addWidget(m_duplicates);
    layout->addWidget(buttons);

    // The guess is set before the signal is connected, and rebuild() is then called by hand. This
    // way it runs once, also when the guess is row 1 and the value does not change at all.
    HeaderRow->setValue(holvane::guess_header_record(m_table.records) + 1);
    connect(HeaderRow, &QSpinBox::valueChanged, this, &TImportDialog::rebuild);
    rebuild();
}

void TImportDialog::setHeaderRecord(int record)
{
    // The spin box clamps a record outside the table to its range. A real change runs rebuild(),
    // which guesses the mapping anew, so call this before setMapping() and not after it.
    HeaderRow->setValue(record + 1);
}

int TImportDialog::headerRecord() const
{
    return HeaderRow->value() - 1;
}

void TImportDialog::rebuild()
{
    const int header = headerRecord();
    // value() gives an empty list for an empty table, so the rest of the method runs through with
    // no columns.
    const QStringList names = m_table.records.value(header);
    QList<QStringList> samples = m_table.records.mid(header + 1, PreviewRows);
    // The widest of the header and the previewed records counts, so data cells to the right of the
    // last name still get a column to choose.
    int width = int(names.size());
    for (const QStringList &record : std::as_const(samples))
        width = std::max(width, int(record.size()));

    QStringList labels;
    for (int i = 0; i < width; ++i) {
        const QString name = names.value(i).trimmed();
        // The number keeps columns with equal or missing names apart: a third column named Dia
        // reads "3: Dia", and without a name just "3".
        labels << (name.isEmpty() ? QStringLiteral("%1").arg(i + 1)
                                  : QStringLiteral("%1: %2").arg(i + 1).arg(name));
    }
    Preview->clear();
    Preview->setColumnCount(width);
    Preview->setRowCount(int(samples.size()));
    Preview->setHorizontalHeaderLabels(labels);
    for (int r = 0; r < samples.size(); ++r)
        for (int c = 0; c < samples[r].size(); ++c)
            Preview->setItem(r, c, new QTableWidgetItem(samples[r][c]));
    Preview->resizeColumnsToContents();

    // The guess may look at up to 50 data records, more than the preview shows.
    const QList<int> guess =
        holvane::guess_import_columns(names, m_table.records.mid(header + 1, 50));
    for (int c = 0; c < Map.size(); ++c) {
        QComboBox *combo = Map[c];
        // Clearing and refilling would emit currentIndexChanged and run check() while some boxes
        // are filled and others are not. Blocked here, the check runs once after the loop.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem(tr("(none)"));
        combo->addItems(labels);
        // Entry 0 is "(none)", so file column n sits at entry n + 1. A missing guess of -1 lands
        // on "(none)" by the same sum.
        combo->setCurrentIndex(guess.value(c, -1) + 1);
    }
    check();
}

QList<int> TImportDialog::mapping() const
{
    QList<int> m;
    for (const QComboBox *combo : Map)
        m.append(combo->currentIndex() - 1);
    return m;
}

void TImportDialog::setMapping(int entry, int fileColumn)
{
    // A fileColumn of -1 chooses "(none)". The entry is not checked and must be an index into Map;
    // a changed choice runs check() through the box's signal.
    Map[entry]->setCurrentIndex(fileColumn + 1);
}

void TImportDialog::check()
{
    const auto m = mapping();
    QStringList missing;
    // The mapping is indexed by the value of Column here and in rows(), so these entries of
    // sheet_columns() have to stand at the same positions as in Column. Columns named as missing
    // are reported but do not block the import.
    for (const Column c : {Column::Tolerance, Column::X, Column::Y, Column::Mx, Column::My})
        if (m[int(c)] < 0)
            missing << TPatternModel::sheetColumnTitle(int(c));
    // An empty table would give 0 - 0 - 1 = -1, hence the lower limit.
    const int rows = std::max(0, int(m_table.records.size()) - headerRecord() - 1);
    QString text = tr("%1 rows will be added to the sheet.").arg(rows);
    if (!missing.isEmpty())
        text += tr(" No column is chosen for %1: those cells stay empty.")
                    .arg(missing.join(QStringLiteral(", ")));
    m_problem->setText(text);
    // With no file column chosen, rows() would skip each record and the import would bring
    // nothing, so one mapped column is the least needed.
    m_ok->setEnabled(std::any_of(m.begin(), m.end(), [](int v) { return v >= 0; }));
    // A default is open for editing just where rows() will use it, that is while its sheet column
    // has no file column.
    DefaultFeature->setEnabled(m[int(Column::Feature)] < 0);
    DefaultModifier->setEnabled(m[int(Column::Modifier)] < 0);
    DefaultTolerance->setEnabled(m[int(Column::Tolerance)] < 0);
    const QString duplicates = duplicateWarning();
    m_duplicates->setText(duplicates);
    m_duplicates->setVisible(!duplicates.isEmpty());
}

bool TImportDialog::replaces() const
{
    return Replace->isChecked();
}

void TImportDialog::setSheetIds(QList<std::pair<QString, QString>> ids)
{
    // Runs the check again, because the one made in the constructor knew no IDs of the sheet.
    m_sheetIds = std::move(ids);
    check();
}

QString TImportDialog::duplicateWarning() const
{
    // Within each part (pattern and serial), the IDs given to more than one row, as the
    // evaluation finds them; here letter case does not count either, as a reader would take
    // "C1" and "c1" for the same feature.
    const QList<holvane::SheetRow> imported = rows();
    // The serial is looked up by name, as it has no value in Column to index the cells with.
    const int serial =
        holvane::pattern::sheet_column_from_header(holvane::pattern::SerialColumnName);
    struct Written
    {
        QString pattern, id;
    };
    std::vector<Written> written; // each row's cells as written
    std::vector<std::string> texts;
    // Adds one entry to written and three to texts, so both stay in step by row. Case folding goes
    // into the compared texts alone; written keeps the spelling to show, and the serial keeps its
    // case.
    const auto add = [&](const QString &pattern, const QString &partSerial, const QString &id) {
        written.push_back({pattern.trimmed(), id.trimmed()});
        texts.push_back(pattern.toCaseFolded().toStdString());
        texts.push_back(partSerial.toStdString());
        texts.push_back(id.toCaseFolded().toStdString());
    };
    // The sheet's rows count only when the import is appended. They go in first, so a clash is
    // shown in the sheet's spelling, and with an empty serial because the list holds just pattern
    // and ID.
    if (!replaces())
        for (const auto &[pattern, id] : m_sheetIds)
            add(pattern, QString(), id);
    for (const holvane::SheetRow &row : imported)
        add(row.cells.value(int(Column::Pattern)), row.cells.value(serial),
            row.cells.value(int(Column::Id)));
    std::vector<holvane::pattern::RowKeyCells> keys;
    // Three texts make one key, so key i and written[i] are the same row: texts 6 to 8 make key 2.
    // That is what lets firstRow index written below.
    for (std::size_t i = 0; i < texts.size(); i += 3)
        keys.push_back({texts[i], texts[i + 1], texts[i + 2]});
    const std::vector<holvane::pattern::RepeatedId> repeated = holvane::pattern::repeated_ids(keys);
    QStringList found;
    const int total = int(repeated.size());
    for (const holvane::pattern::RepeatedId &r : repeated) {
        // Keeps the warning short: of 9 repeated IDs, 6 are named and "and 3 more" is added after
        // the loop.
        if (found.size() == 6)
            break;
        // Shown as first written.
        const Written &first = written[r.firstRow];
        QString pattern = first.pattern;
        if (!r.serial.empty())
            pattern = tr("%1, part %2").arg(pattern, QString::fromStdString(r.serial));
        found << (pattern.isEmpty()
                      ? tr("%1 (%2 rows)").arg(first.id).arg(r.rows)
                      : tr("%1 in pattern %2 (%3 rows)").arg(first.id, pattern).arg(r.rows));
    }
    if (total == 0)
        return {};
    if (total > found.size())
        found << tr("and %1 more").arg(total - found.size());
    return tr("Warning: IDs used more than once within a pattern: %1. The features are told "
              "apart by their IDs in the moves, the plot and the report: give each its own.")
        .arg(found.join(QStringLiteral(", ")));
}

QList<holvane::SheetRow> TImportDialog::rows() const
{
    const QList<int> m = mapping();
    QList<holvane::SheetRow> out;
    for (qsizetype r = headerRecord() + 1; r < m_table.records.size(); ++r) {
        const QStringList &record = m_table.records[r];
        holvane::SheetRow row;
        row.cells.resize(m.size());
        bool any = false;
        for (int c = 0; c < m.size(); ++c) {
            const int from = m[c];
            // A record may be shorter than the header; the cells it lacks stay empty instead of
            // being read past its end.
            if (from >= 0 && from < record.size()) {
                row.cells[c] = record[from].trimmed();
                any = any || !row.cells[c].isEmpty();
            }
        }
        // Decided before the defaults go in. Afterwards a blank record would hold a feature and a
        // modifier and would become a row of its own.
        if (!any)
            continue;
        // The columns the file gives none for: the values chosen for every row.
        if (m[int(Column::Feature)] < 0)
            row.cells[int(Column::Feature)] = DefaultFeature->currentText();
        else
            row.cells[int(Column::Feature)] =
                holvane::feature_cell(row.cells[int(Column::Feature)]);
        if (m[int(Column::Modifier)] < 0)
            row.cells[int(Column::Modifier)] = DefaultModifier->currentText();
        if (m[int(Column::Tolerance)] < 0)
            row.cells[int(Column::Tolerance)] = DefaultTolerance->text().trimmed();
        out.append(std::move(row));
    }
    return out;
}
