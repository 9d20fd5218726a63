// SPDX-License-Identifier: MIT
#pragma once

#include "patternwin/model/PatternModel.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The bolt-circle helper: rows whose basic X and Y lie evenly on a circle, the first at the
// start angle (degrees, counter-clockwise from +X), with one tolerance, size and modifier for
// all. The measured X and Y are left for the user.
namespace holvane {

struct BoltCircle
{
    int count = 6;
    double diameter = 0;
    double startAngle = 0;
    double centreX = 0, centreY = 0;
    QString pattern, feature, modifier, tolerance, sizeMax, sizeMin, size;
};

// The rows, with IDs from firstId on; columns is the sheet's number of input columns.
QList<SheetRow> bolt_circle_rows(const BoltCircle &circle, int columns, int firstId);

} // namespace holvane

class TBoltCircleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TBoltCircleDialog(QWidget *parent = nullptr);

    // Valid when OK may be pressed: the geometry's boxes read as numbers.
    bool valid() const;
    holvane::BoltCircle circle() const;

    QSpinBox *Count = nullptr;
    QLineEdit *Diameter = nullptr;
    QLineEdit *StartAngle = nullptr;
    QLineEdit *CentreX = nullptr;
    QLineEdit *CentreY = nullptr;
    QLineEdit *Pattern = nullptr;
    QComboBox *Feature = nullptr;
    QComboBox *Modifier = nullptr;
    QLineEdit *Tolerance = nullptr;
    QLineEdit *SizeMax = nullptr;
    QLineEdit *SizeMin = nullptr;
    QLineEdit *Size = nullptr;

private:
    void check();

    QLabel *m_problem = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
