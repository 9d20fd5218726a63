// SPDX-License-Identifier: MIT
#pragma once

#include "traceability/ReportFields.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Asks for a report's traceability fields and where the report goes: "Save PDF..." or
// "Print...". The date and time are filled in and may be edited; they must read as ISO 8601.
// Every control is named (PartNumber, Revision, Drawing, Balloon, FeatureControlFrame, Units,
// Serial, Operation, Inspector, Instrument, Notes, DateTime, PdfButton, PrintButton), so that
// tests reach it with findChild.
class TReportDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Output { Pdf, Printer };

    explicit TReportDialog(QWidget *parent = nullptr);

    void setFields(const holvane::ReportFields &fields);
    holvane::ReportFields fields() const;

    // Offers the check box "FieldsInFile": keep the fields in the window's file as comment lines
    // before its header (a pattern file); ticked as given. Hidden unless offered.
    void offerFieldsInFile(bool ticked);
    // The check box was offered and is ticked.
    bool fieldsInFile() const;

    // Offers the choice "Plots" of which parts of a lot get a pattern plot: 0 the parts that
    // failed and the worst part, 1 all parts, 2 none; plots as given. Hidden unless offered.
    void offerPlots(int plots);
    // The choice made (0 unless offered).
    int plots() const;

    // Where the user sent the report; meaningful once the dialog was accepted.
    Output output() const { return m_output; }

private:
    void finish(Output output);

    QLineEdit *m_partNumber = nullptr;
    QLineEdit *m_revision = nullptr;
    QLineEdit *m_drawing = nullptr;
    QLineEdit *m_balloon = nullptr;
    QLineEdit *m_featureControlFrame = nullptr;
    QComboBox *m_units = nullptr;
    QLineEdit *m_serial = nullptr;
    QLineEdit *m_operation = nullptr;
    QLineEdit *m_inspector = nullptr;
    QLineEdit *m_instrument = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLineEdit *m_dateTime = nullptr;
    QCheckBox *m_fieldsInFile = nullptr;
    bool m_fieldsInFileOffered = false;
    QComboBox *m_plots = nullptr;
    QLabel *m_plotsLabel = nullptr;
    bool m_plotsOffered = false;
    QLabel *m_problem = nullptr;
    Output m_output = Output::Pdf;
};
