// SPDX-License-Identifier: MIT
#include "patternwin/dialogs/DatumShift.h"

#include "pattern/CellNumber.h"
#include "text/NumberFormat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace holvane {

// Works out how far a datum feature referenced at MMB lets its pattern move, and shows it while
// the user types. datum_shift() halves the departure from the boundary: a hole of 10.2 against
// 10.0 and a pin of 9.8 against 10.0 both give 0.1, and a feature on the other side of its
// boundary gives 0. A change in one of the three boxes runs update(), which has shift() read the
// boxes afresh, so the result is not stored apart from the label.
double datum_shift(bool hole, double actualSize, double mmbSize)
{
    return std::max(0.0, (hole ? actualSize - mmbSize : mmbSize - actualSize) / 2);
}

} // namespace holvane

TDatumShiftDialog::TDatumShiftDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DatumShiftDialog"));
    setWindowTitle(tr("Datum Feature at MMB"));
    Feature = new QComboBox(this);
    Feature->setObjectName(QStringLiteral("DatumFeature"));
    // The order is part of the logic: shift() takes index 0 as the hole and anything else as the
    // pin.
    Feature->addItems({QStringLiteral("hole"), QStringLiteral("pin")});
    ActualSize = new QLineEdit(this);
    ActualSize->setObjectName(QStringLiteral("DatumActualSize"));
    MmbSize = new QLineEdit(this);
    MmbSize->setObjectName(QStringLiteral("DatumMmbSize"));
    Result = new QLabel(this);
    Result->setObjectName(QStringLiteral("DatumShiftResult"));

    auto *form = new QFormLayout;
    form->addRow(tr("Datum feature:"), Feature);
    form->addRow(tr("Its actual size:"), ActualSize);
    form->addRow(tr("Its MMB size:"), MmbSize);
    form->addRow(tr("Maximum shift:"), Result);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("A datum feature referenced at MMB lets the pattern "
                                "shift by its departure from the MMB boundary: half "
                                "the difference of its actual size and its MMB "
                                "size."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_buttons);

    connect(Feature, &QComboBox::currentIndexChanged, this, &TDatumShiftDialog::update);
    connect(ActualSize, &QLineEdit::textChanged, this, &TDatumShiftDialog::update);
    connect(MmbSize, &QLineEdit::textChanged, this, &TDatumShiftDialog::update);
    // Called once by hand because filling the boxes above came before the connections. Without it
    // the result would start empty and OK enabled; m_buttons has to exist by now.
    update();
}

std::optional<double> TDatumShiftDialog::shift() const
{
    const auto actual = holvane::pattern::read_number(ActualSize->text().toStdString(), true);
    const auto mmb = holvane::pattern::read_number(MmbSize->text().toStdString(), true);
    // No value is kept apart from a shift of 0, which is a proper answer for a feature at its
    // boundary.
    if (!actual.ok() || !mmb.ok())
        return std::nullopt;
    return holvane::datum_shift(Feature->currentIndex() == 0, actual.value, mmb.value);
}

void TDatumShiftDialog::update()
{
    const auto value = shift();
    Result->setText(value ? holvane::strnum(*value, holvane::decimal_point())
                          : tr("(type both sizes)"));
    // Tests for the presence of a value and not for its size, so a shift of 0 can still be
    // accepted.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(value.has_value());
}
