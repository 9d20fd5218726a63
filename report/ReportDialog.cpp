// SPDX-License-Identifier: MIT
#include "report/ReportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using holvane::ReportFields;
using holvane::Units;

namespace {

// Builds the report form once and moves values between its controls and a ReportFields.
// setFields() fills the controls and fields() reads them back. Both output buttons go through
// finish(), which lets the dialog close only with a date and time that reads as ISO 8601, and
// notes which button it was. The check box and the plots choice start hidden; an offer call shows
// them and makes their getters answer from the control instead of a fixed default.
QLineEdit *line(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

TReportDialog::TReportDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"ReportDialog1"_s);
    setWindowTitle(tr("Report"));

    m_partNumber = line(this, u"PartNumber"_s);
    m_revision = line(this, u"Revision"_s);
    m_drawing = line(this, u"Drawing"_s);
    m_balloon = line(this, u"Balloon"_s);
    m_featureControlFrame = line(this, u"FeatureControlFrame"_s);
    m_featureControlFrame->setPlaceholderText(tr("as on the drawing, e.g. \u2316 \u00d80.014 "
                                                 "\u24c2 A B C"));
    m_units = new QComboBox(this);
    m_units->setObjectName(u"Units"_s);
    // The enum's value travels as the item's data, so setFields() and fields() don't depend on the
    // order of the items. The blank item stands for units not stated.
    m_units->addItem(QString(), static_cast<int>(Units::Unstated));
    m_units->addItem(tr("in"), static_cast<int>(Units::Inch));
    m_units->addItem(tr("mm"), static_cast<int>(Units::Millimetre));
    m_serial = line(this, u"Serial"_s);
    m_operation = line(this, u"Operation"_s);
    m_inspector = line(this, u"Inspector"_s);
    m_instrument = line(this, u"Instrument"_s);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(u"Notes"_s);
    // Tab moves on to the next control instead of typing a tab into the notes.
    m_notes->setTabChangesFocus(true);
    // Room for four lines in the box's own font, and 12 pixels more.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 12);
    m_dateTime = line(this, u"DateTime"_s);
    m_dateTime->setPlaceholderText(u"2024-05-17T14:03:09+02:00"_s);

    auto *form = new QFormLayout;
    form->addRow(tr("&Part number:"), m_partNumber);
    form->addRow(tr("&Revision:"), m_revision);
    form->addRow(tr("&Drawing:"), m_drawing);
    form->addRow(tr("&Balloon (characteristic):"), m_balloon);
    form->addRow(tr("&Feature control frame:"), m_featureControlFrame);
    form->addRow(tr("&Units:"), m_units);
    form->addRow(tr("&Serial or lot:"), m_serial);
    form->addRow(tr("&Operation:"), m_operation);
    form->addRow(tr("&Inspector:"), m_inspector);
    form->addRow(tr("Instrument or &gauge:"), m_instrument);
    form->addRow(tr("&Notes:"), m_notes);
    form->addRow(tr("Date and &time (ISO 8601):"), m_dateTime);

    m_fieldsInFile = new QCheckBox(
        tr("&Keep these fields in the pattern file (as # lines before its header, when it is "
           "saved)"),
        this);
    m_fieldsInFile->setObjectName(u"FieldsInFile"_s);
    m_fieldsInFile->hide();

    // Which parts of a lot get their pattern plot; offered by a window whose sheet holds
    // several parts.
    m_plots = new QComboBox(this);
    m_plots->setObjectName(u"Plots"_s);
    // The order of these items is the number that offerPlots() takes and plots() answers: 0, 1, 2.
    // Moving one changes what callers get.
    m_plots->addItem(tr("Parts that failed and the worst part"));
    m_plots->addItem(tr("All parts"));
    m_plots->addItem(tr("None"));
    m_plotsLabel = new QLabel(tr("Pattern p&lots:"), this);
    // The row is built by hand, outside the form layout, so the label's shortcut needs its buddy
    // set here. The label is a member because it has to be hidden and shown together with the box.
    m_plotsLabel->setBuddy(m_plots);
    auto *plotsRow = new QHBoxLayout;
    plotsRow->addWidget(m_plotsLabel);
    plotsRow->addWidget(m_plots, 1);
    m_plots->hide();
    m_plotsLabel->hide();

    m_problem = new QLabel(this);
    m_problem->setObjectName(u"Problem"_s);
    m_problem->setStyleSheet(u"color: #c62828;"_s);
    // Stays hidden until finish() refuses a date.
    m_problem->hide();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *pdf = buttons->addButton(tr("Save &PDF..."), QDialogButtonBox::AcceptRole);
    pdf->setObjectName(u"PdfButton"_s);
    pdf->setDefault(true);
    QPushButton *print = buttons->addButton(tr("P&rint..."), QDialogButtonBox::AcceptRole);
    print->setObjectName(u"PrintButton"_s);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Both buttons have the accept role, but the box's accepted signal can't tell which was
    // pressed. It is left unconnected, and each click names its own output.
    connect(pdf, &QPushButton::clicked, this, [this] { finish(Output::Pdf); });
    connect(print, &QPushButton::clicked, this, [this] { finish(Output::Printer); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_fieldsInFile);
    layout->addLayout(plotsRow);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

void TReportDialog::setFields(const ReportFields &f)
{
    m_partNumber->setText(f.partNumber);
    m_revision->setText(f.revision);
    m_drawing->setText(f.drawing);
    m_balloon->setText(f.balloon);
    m_featureControlFrame->setText(f.featureControlFrame);
    // Units that are not in the list give index -1, which leaves nothing selected; fields() then
    // reads them back as the value 0.
    m_units->setCurrentIndex(m_units->findData(static_cast<int>(f.units)));
    m_serial->setText(f.serial);
    m_operation->setText(f.operation);
    m_inspector->setText(f.inspector);
    m_instrument->setText(f.instrument);
    m_notes->setPlainText(f.notes);
    m_dateTime->setText(f.dateTime);
}

// Reads the controls as they stand, also after the dialog has closed. Only the date and time lose
// their outer spaces; the other texts come back as typed.
ReportFields TReportDialog::fields() const
{
    ReportFields f;
    f.partNumber = m_partNumber->text();
    f.revision = m_revision->text();
    f.drawing = m_drawing->text();
    f.balloon = m_balloon->text();
    f.featureControlFrame = m_featureControlFrame->text();
    f.units = static_cast<Units>(m_units->currentData().toInt());
    f.serial = m_serial->text();
    f.operation = m_operation->text();
    f.inspector = m_inspector->text();
    f.instrument = m_instrument->text();
    f.notes = m_notes->toPlainText();
    f.dateTime = m_dateTime->text().trimmed();
    return f;
}

void TReportDialog::finish(Output output)
{
    // On a refusal the dialog stays open with the cursor in the date box, and m_output keeps its
    // old value. The message gives the present time as its example.
    if (!holvane::is_iso_date_time(m_dateTime->text())) {
        m_problem->setText(tr("The date and time must read as ISO 8601, e.g. %1.")
                               .arg(holvane::current_date_time_text()));
        m_problem->show();
        m_dateTime->setFocus();
        return;
    }
    // Set before accept(), which ends exec(): the caller reads output() right after that.
    m_output = output;
    accept();
}

void TReportDialog::offerFieldsInFile(bool ticked)
{
    // A flag of its own, because fieldsInFile() is asked once the dialog has closed, when the box
    // is no longer visible even if it was offered.
    m_fieldsInFileOffered = true;
    m_fieldsInFile->setChecked(ticked);
    m_fieldsInFile->show();
}

bool TReportDialog::fieldsInFile() const
{
    return m_fieldsInFileOffered && m_fieldsInFile->isChecked();
}

void TReportDialog::offerPlots(int plots)
{
    m_plotsOffered = true;
    // A number outside the list takes the nearest end: with three items, 7 becomes 2 and -1
    // becomes 0.
    m_plots->setCurrentIndex(std::clamp(plots, 0, m_plots->count() - 1));
    m_plots->show();
    m_plotsLabel->show();
}

int TReportDialog::plots() const
{
    return m_plotsOffered ? m_plots->currentIndex() : 0;
}
