// SPDX-License-Identifier: MIT
#include "patternwin/dialogs/BoltCircle.h"

#include "pattern/CellNumber.h"
#include "pattern/Columns.h"
#include "text/FixedFormat.h"
#include "text/NumberFormat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace holvane {

using pattern::Column;

namespace {

// A coordinate as a short text: rounded to 1e-10, so that 25.000000000000004 reads 25.
QString coordinate(double value)
{
    value = std::round(value * 1e10) / 1e10;
    // Rounding a tiny negative value gives -0, which compares equal to 0; assigning plain 0 drops
    // the sign. At 270° a radius of 25 gives an X of about -4.6e-15, which ends here.
    if (value == 0)
        value = 0;
    return QString::fromStdString(shortest_text(value));
}

} // namespace

QList<SheetRow> bolt_circle_rows(const BoltCircle &circle, int columns, int firstId)
{
    QList<SheetRow> rows;
    for (int i = 0; i < circle.count; ++i) {
        SheetRow row;
        // The cells must exist before set() indexes them, so columns has to be greater than the
        // highest Column value written below.
        row.cells.resize(columns);
        const auto set = [&row](Column column, const QString &text) {
            row.cells[static_cast<int>(column)] = text;
        };
        // Each angle comes from i rather than from the previous angle, so rounding errors don't
        // add up, and 360.0 keeps the division in floating point. With count 6 and start 0 the
        // angles are 0, 60, up to 300, never 360, which would repeat the first. For diameter 50
        // and centre 0,0, i = 1 gives X 25 and Y 21.6506350946.
        const double angle =
            (circle.startAngle + 360.0 * i / circle.count) * std::numbers::pi / 180;
        set(Column::Pattern, circle.pattern);
        set(Column::Id, QString::number(firstId + i));
        set(Column::Feature, circle.feature);
        set(Column::Modifier, circle.modifier);
        set(Column::Tolerance, circle.tolerance);
        set(Column::SizeMax, circle.sizeMax);
        set(Column::SizeMin, circle.sizeMin);
        set(Column::Size, circle.size);
        set(Column::X, coordinate(circle.centreX + circle.diameter / 2 * std::cos(angle)));
        set(Column::Y, coordinate(circle.centreY + circle.diameter / 2 * std::sin(angle)));
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace holvane

namespace {

// The one reader of the geometry boxes: valid(), check() and circle() all go through it and so
// agree on what counts as a number.
std::optional<double> numberIn(const QLineEdit *box)
{
    const holvane::pattern::CellNumber n =
        holvane::pattern::read_number(box->text().toStdString(), true);
    return n.ok() ? std::optional<double>(n.value) : std::nullopt;
}

} // namespace

TBoltCircleDialog::TBoltCircleDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BoltCircleDialog"));
    setWindowTitle(tr("Bolt Circle"));
    // Fills the member passed by reference. The text is set before the signal is connected, so
    // check() doesn't run while m_problem and m_buttons are still null.
    const auto box = [this](QLineEdit *&edit, const char *name, const QString &text) {
        edit = new QLineEdit(text, this);
        edit->setObjectName(QLatin1StringView(name));
        connect(edit, &QLineEdit::textChanged, this, &TBoltCircleDialog::check);
    };
    Count = new QSpinBox(this);
    Count->setObjectName(QStringLiteral("BoltCount"));
    // At least 1, so the step 360 / count is always defined and the count needs no test in
    // check().
    Count->setRange(1, 10000);
    Count->setValue(6);
    box(Diameter, "BoltDiameter", QString());
    box(StartAngle, "BoltStartAngle", QStringLiteral("0"));
    box(CentreX, "BoltCentreX", QStringLiteral("0"));
    box(CentreY, "BoltCentreY", QStringLiteral("0"));
    box(Pattern, "BoltPattern", QString());
    box(Tolerance, "BoltTolerance", QString());
    box(SizeMax, "BoltSizeMax", QString());
    box(SizeMin, "BoltSizeMin", QString());
    box(Size, "BoltSize", QString());
    Feature = new QComboBox(this);
    Feature->setObjectName(QStringLiteral("BoltFeature"));
    // These words go into the sheet's cells through currentText(), so unlike the labels they are
    // not translated.
    Feature->addItems({QStringLiteral("hole"), QStringLiteral("pin")});
    Modifier = new QComboBox(this);
    Modifier->setObjectName(QStringLiteral("BoltModifier"));
    Modifier->addItems({QStringLiteral("RFS"), QStringLiteral("MMC"), QStringLiteral("LMC")});
    // A placeholder is not part of text(), so a box left alone still gives an empty cell.
    SizeMax->setPlaceholderText(tr("e.g. 10+.02-.01"));
    Pattern->setPlaceholderText(tr("optional"));

    // Each box has its Alt key, and Tab goes down the form as it is laid out.
    auto *form = new QFormLayout;
    form->addRow(tr("&Number of features:"), Count);
    form->addRow(tr("Circle &diameter:"), Diameter);
    form->addRow(tr("Start &angle (°, from +X):"), StartAngle);
    form->addRow(tr("Centre &X:"), CentreX);
    form->addRow(tr("Centre &Y:"), CentreY);
    form->addRow(tr("&Pattern:"), Pattern);
    form->addRow(tr("&Feature:"), Feature);
    form->addRow(tr("&Modifier:"), Modifier);
    form->addRow(tr("&Tolerance (Ø):"), Tolerance);
    form->addRow(tr("Si&ze max:"), SizeMax);
    form->addRow(tr("Size m&in:"), SizeMin);
    form->addRow(tr("&Size:"), Size);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("BoltProblem"));
    QPalette red = m_problem->palette();
    red.setColor(QPalette::WindowText, QColor::fromRgb(holvane::FailColourRgb));
    m_problem->setPalette(red);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The order of the form's rows, which differs from the order of creation: Feature and Modifier
    // are made after the line edits. A row added or moved in the form needs the same change here.
    const QList<QWidget *> order{Count,   Diameter, StartAngle, CentreX,   CentreY,
                                 Pattern, Feature,  Modifier,   Tolerance, SizeMax,
                                 SizeMin, Size,     m_buttons};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Adds one row per feature, its basic X and Y on "
                                    "the circle; type the measured X and Y."),
                                 this));
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(m_buttons);
    // Sets the first message and the state of OK, since no box has sent a change yet. It has to
    // come after the label and the buttons are made.
    check();
}

// The angle and centre are tested only for holding a number, so 0 and negative values pass; the
// diameter must also be above 0. Tolerance and sizes are not tested, as they go to the cells as
// text.
bool TBoltCircleDialog::valid() const
{
    const auto diameter = numberIn(Diameter);
    return diameter && *diameter > 0 && numberIn(StartAngle) && numberIn(CentreX) &&
           numberIn(CentreY);
}

// Applies the same conditions as valid(), split to give two messages, so a change to one belongs
// in the other. The diameter comes first: when both groups are wrong, only its message shows.
void TBoltCircleDialog::check()
{
    QString problem;
    const auto diameter = numberIn(Diameter);
    if (!diameter || *diameter <= 0)
        problem = tr("The circle diameter must be a number above 0.");
    else if (!numberIn(StartAngle) || !numberIn(CentreX) || !numberIn(CentreY))
        problem = tr("The start angle and the centre must be numbers.");
    m_problem->setText(problem);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

// Once valid() holds, the fallbacks of 0 are not used. Before that, an unreadable diameter becomes
// 0, which would put every feature at the centre. The text boxes are copied exactly as typed.
holvane::BoltCircle TBoltCircleDialog::circle() const
{
    holvane::BoltCircle c;
    c.count = Count->value();
    c.diameter = numberIn(Diameter).value_or(0);
    c.startAngle = numberIn(StartAngle).value_or(0);
    c.centreX = numberIn(CentreX).value_or(0);
    c.centreY = numberIn(CentreY).value_or(0);
    c.pattern = Pattern->text();
    c.feature = Feature->currentText();
    c.modifier = Modifier->currentText();
    c.tolerance = Tolerance->text();
    c.sizeMax = SizeMax->text();
    c.sizeMin = SizeMin->text();
    c.size = Size->text();
    return c;
}
