// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The maximum shift that a datum feature referenced at MMB allows a pattern: its departure from
// the MMB boundary, half the difference of its actual size and its MMB size (a hole larger
// than its MMB size, a pin smaller), never below 0.
namespace holvane {

double datum_shift(bool hole, double actualSize, double mmbSize);

} // namespace holvane

class TDatumShiftDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TDatumShiftDialog(QWidget *parent = nullptr);

    // The shift for the boxes as they are; none while a box is not a number.
    std::optional<double> shift() const;

    QComboBox *Feature = nullptr;
    QLineEdit *ActualSize = nullptr;
    QLineEdit *MmbSize = nullptr;
    QLabel *Result = nullptr;

private:
    void update();

    QDialogButtonBox *m_buttons = nullptr;
};
