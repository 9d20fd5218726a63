// SPDX-License-Identifier: MIT
#include "app/MainDesign.h"

#include "widgets/Shapes.h"
#include "widgets/WrapCheckBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtMath>

#include <vector>

namespace {

using Kind = ShapeLook::Kind;
using LineKind = ShapeLook::LineKind;

const QColor None;                   // no fill or no outline
const QColor Grey(0xE0, 0xE0, 0xE0); // the shapes' default fill
const QColor Black(Qt::black);
const QColor Red(0xFF, 0x00, 0x00);

struct ShapeRow
{
    const char *name;
    const char *parent; // nullptr: the design surface itself
    Kind kind;
    QRectF rect; // in the parent's coordinates
    QColor fill = Grey;
    QColor stroke = Black;
    qreal thickness = 1;
    LineKind line = LineKind::Top;
    qreal rotation = 0;
    const char16_t *text = nullptr;
};

ShapeRow rectangle(const char *name, const char *parent, QRectF rect, QColor fill = Grey,
                   QColor stroke = Black, qreal thickness = 1)
{
    return {.name = name,
            .parent = parent,
            .kind = Kind::Rectangle,
            .rect = rect,
            .fill = fill,
            .stroke = stroke,
            .thickness = thickness};
}

ShapeRow ellipse(const char *name, const char *parent, QRectF rect, QColor fill = Grey,
                 QColor stroke = Black)
{
    return {.name = name,
            .parent = parent,
            .kind = Kind::Ellipse,
            .rect = rect,
            .fill = fill,
            .stroke = stroke};
}

// Black text centred in its rectangle.
ShapeRow text(const char *name, const char *parent, QRectF rect, const char16_t *text)
{
    return {.name = name,
            .parent = parent,
            .kind = Kind::Text,
            .rect = rect,
            .fill = None,
            .text = text};
}

ShapeRow line(const char *name, const char *parent, QRectF rect, LineKind kind,
              QColor colour = Black)
{
    return {.name = name,
            .parent = parent,
            .kind = Kind::Line,
            .rect = rect,
            .fill = None,
            .stroke = colour,
            .line = kind};
}

// A horizontal or vertical line one unit thick through whole pixels: x, y is its first pixel.
ShapeRow hline(const char *name, qreal x, qreal y, qreal length, QColor colour = Black)
{
    return line(name, nullptr, {x, y, length, 1}, LineKind::Top, colour);
}
ShapeRow vline(const char *name, qreal x, qreal y, qreal length, QColor colour = Black)
{
    return line(name, nullptr, {x, y, 1, length}, LineKind::Left, colour);
}

// An arrowhead in its 10 x 10 box whose tip lies at tip and which points along the direction
// (dx, dy); unrotated it points up.
ShapeRow arrow(const char *name, QPointF tip, qreal dx, qreal dy)
{
    const qreal length = std::hypot(dx, dy);
    const QPointF unit(dx / length, dy / length);
    const QPointF centre = tip - 5 * unit;
    return {.name = name,
            .parent = nullptr,
            .kind = Kind::Arrowhead,
            .rect = QRectF(centre.x() - 5, centre.y() - 5, 10, 10),
            .fill = Black,
            .stroke = None,
            .rotation = qRadiansToDegrees(std::atan2(dx, -dy))};
}

// The dimensioned sketch of the part with its hole, and the feature control frame.
std::vector<ShapeRow> shapeRows()
{
    // Leader from the hole-diameter boxes to the basic hole: along under the basic label,
    // then down to the circle's upper left, where the arrowhead touches it.
    const QPointF diaLeaderBend(150, 51.5), diaLeaderTip(166.5, 87.5);
    // Leader from the "Actual Hole Dia." caption down to the actual hole's upper right.
    const QPointF actualLeaderBend(297.5, 84), actualLeaderTip(275, 110.5);
    const QPointF diaDir = diaLeaderTip - diaLeaderBend;
    const QPointF actualDir = actualLeaderTip - actualLeaderBend;
    const auto shortened = [](QPointF from, QPointF to) {
        // A leader ends where its arrowhead's base begins, so the tip stays sharp.
        const QPointF d = to - from;
        return to - d * (8.0 / std::hypot(d.x(), d.y()));
    };
    const QPointF diaLineEnd = shortened(diaLeaderBend, diaLeaderTip);
    const QPointF actualLineEnd = shortened(actualLeaderBend, actualLeaderTip);

    return {
        // The part, outline two units thick.
        rectangle("Rectangle1", nullptr, {58, 22, 321, 217}, None, Black, 2),
        // The hole at its basic location, and the actual hole displaced from it.
        ellipse("Circle1", nullptr, {144, 66, 155, 141}),
        ellipse("Circle2", nullptr, {193, 94, 95, 109}, Grey, Red),
        hline("Line5", 216, 135, 11),
        vline("Line6", 221, 130, 11),
        hline("Line9", 237, 149, 11, Red),
        vline("Line10", 242, 144, 11, Red),

        // Y dimension: extension lines through the basic centre and along the part's bottom,
        // the dimension line between them with an arrowhead at each end.
        hline("Line7", 33, 135, 174),
        hline("Line12", 33, 238, 25),
        vline("Line14", 38, 136, 102),
        arrow("Path1", {38.5, 136}, 0, -1),
        arrow("Path2", {38.5, 238}, 0, 1),

        // X dimension: extension lines through the basic centre and along the part's left edge.
        vline("Line8", 221, 150, 121),
        vline("Line11", 58, 241, 30),
        hline("Line13", 59, 256, 162),
        arrow("Path4", {59, 256.5}, -1, 0),
        arrow("Path3", {221, 256.5}, 1, 0),

        // Leaders.
        hline("Line4", 112, 51, diaLeaderBend.x() - 112),
        line("Line3", nullptr, QRectF(diaLeaderBend, diaLineEnd), LineKind::Diagonal),
        arrow("Path6", diaLeaderTip, diaDir.x(), diaDir.y()),
        vline("line100", 297, 67, actualLeaderBend.y() - 67),
        line("Line1", nullptr,
             QRectF(QPointF(actualLineEnd.x(), actualLeaderBend.y()),
                    QPointF(actualLeaderBend.x(), actualLineEnd.y())),
             LineKind::AntiDiagonal),
        arrow("Path5", actualLeaderTip, actualDir.x(), actualDir.y()),

        // Separator under the true position.
        hline("Line17", 390, 132, 153),

        // Feature control frame: position symbol | diameter symbol, tolerance box, MMC symbol.
        rectangle("Rectangle2", nullptr, {381, 22, 162, 31}),
        rectangle("Rectangle3", "Rectangle2", {0, 0, 33, 31}, None),
        ellipse("Circle3", "Rectangle3", {6, 6, 21, 19}, None),
        line("Line2", "Rectangle3", {3, 15, 27, 1}, LineKind::Top),
        line("Line15", "Rectangle3", {16, 3, 1, 25}, LineKind::Left),
        rectangle("DiaRectangle", "Rectangle2", {32, 0, 33, 31}, None, None),
        ellipse("Circle4", "DiaRectangle", {7, 5, 19, 21}, None),
        line("Line16", "DiaRectangle", {6, 3, 21, 25}, LineKind::AntiDiagonal),
        rectangle("MMCRectangle", "Rectangle2", {131, 0, 31, 31}, None, None),
        ellipse("Circle5", "MMCRectangle", {2, 3, 27, 25}, None),
        text("Text1", "MMCRectangle", {2, 3, 27, 25}, u"M"),
    };
}

enum class ControlKind { Edit, CheckBox, WrapCheckBox, Label, Button };

struct ControlRow
{
    const char *name;
    ControlKind kind;
    QRect rect;
    const char16_t *text = u"";
    const char16_t *style = u""; // styleName; fonts and colours come from the style sheet
};

// Caption labels are 120 x 17 with their text centred vertically; they take no input, so
// where one reaches under a box it is simply covered.
constexpr int CaptionWidth = 120;
constexpr int CaptionHeight = 17;
QRect caption(int x, int y)
{
    return {x, y, CaptionWidth, CaptionHeight};
}

const ControlRow controlRows[] = {
    // Captions.
    {"Label4", ControlKind::Label, caption(438, 6), u"Tolerance:"},
    {"Label7", ControlKind::Label, caption(24, 16), u"Max:"},
    {"Label8", ControlKind::Label, caption(25, 44), u"Min:"},
    {"Label13", ControlKind::Label, caption(68, 64), u"Hole Dia."},
    {"Label14", ControlKind::Label, caption(18, 118), u"Y Dim."},
    {"Label11", ControlKind::Label, caption(4, 163), u"Max:"},
    {"Label12", ControlKind::Label, caption(5, 191), u"Min:"},
    {"Label16", ControlKind::Label, caption(78, 238), u"Max:"},
    {"Label17", ControlKind::Label, caption(80, 262), u"Min:"},
    {"Label15", ControlKind::Label, caption(171, 260), u"X Dim."},
    {"Label1", ControlKind::Label, caption(288, 50), u"Actual Hole Dia.", u"Label2Style1"},
    {"Label3", ControlKind::Label, caption(72, 139), u"Actual Y:", u"Label2Style1"},
    {"Label2", ControlKind::Label, caption(226, 250), u"Actual X:", u"Label2Style1"},
    {"Label9", ControlKind::Label, caption(398, 86), u"Holvane of Hole:"},
    {"Label10", ControlKind::Label, caption(388, 180), u"Bonus Tolerance:"},
    {"Label5", ControlKind::Label, caption(398, 210), u"Holvane at MMC:"},

    // Results; "---" until the first run, which comes before the window is shown.
    {"MidDiaLabel", ControlKind::Label, {136, 30, 87, 15}, u"---"},
    {"MidYLabel", ControlKind::Label, {96, 184, 85, 15}, u"---"},
    {"MidXLabel", ControlKind::Label, {106, 284, 99, 19}, u"---"},
    {"HolvaneLabel", ControlKind::Label, {416, 110, 120, 15}, u"---"},
    {"BonusLabel", ControlKind::Label, {481, 180, 62, 15}, u"---"},
    {"TPMMCLabel", ControlKind::Label, {416, 234, 89, 15}, u"---"},
    {"Label6", ControlKind::Label, {354, 254, 195, 27}, u"", u"Label6Style1"},

    // Input boxes, in the order they are read.
    {"Tolerance", ControlKind::Edit, {451, 26, 60, 22}},
    {"MaxHoleDia", ControlKind::Edit, {50, 14, 85, 22}},
    {"MinHoleDia", ControlKind::Edit, {50, 40, 60, 22}},
    {"MaxYDim", ControlKind::Edit, {30, 160, 85, 22}},
    {"MinYDim", ControlKind::Edit, {30, 188, 60, 22}},
    {"MaxXDim", ControlKind::Edit, {106, 233, 85, 22}},
    {"MinXDim", ControlKind::Edit, {106, 258, 60, 22}},
    {"ActualHoleDia", ControlKind::Edit, {308, 72, 60, 22}},
    {"ActualYDim", ControlKind::Edit, {122, 136, 60, 22}},
    {"ActualXDim", ControlKind::Edit, {279, 246, 60, 22}, u"", u"ActualXDimStyle1"},

    // Modes.
    {"DiaCheckbox", ControlKind::CheckBox, {412, 58, 81, 19}, u"\u00D8 Diameter"},
    {"MMCCheckbox",
     ControlKind::WrapCheckBox,
     {412, 135, 127, 39},
     u"Apply Maximum Material Condition"},

    // Commands.
    {"HelpButton", ControlKind::Button, {521, 60, 23, 22}},
    {"ClearButton", ControlKind::Button, {258, 288, 80, 22}, u"Clear"},
    {"PrintButton", ControlKind::Button, {361, 288, 80, 22}, u"Print"},
    {"CloseButton", ControlKind::Button, {464, 288, 80, 22}, u"Close"},
};

QWidget *makeControl(const ControlRow &row, QWidget *content)
{
    // The texts shown go through Qt's translation, as every text of the windows does; the table
    // holds their source texts.
    const QByteArray source = QString::fromUtf16(row.text).toUtf8();
    const QString text =
        source.isEmpty() ? QString() : QCoreApplication::translate("TMainForm", source.constData());
    QWidget *w = nullptr;
    switch (row.kind) {
    case ControlKind::Edit:
        w = new QLineEdit(content);
        break;
    case ControlKind::CheckBox:
        w = new QCheckBox(text, content);
        break;
    case ControlKind::WrapCheckBox:
        w = new TWrapCheckBox(text, content);
        break;
    case ControlKind::Label: {
        auto *label = new QLabel(text, content);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setTextFormat(Qt::PlainText);
        w = label;
        break;
    }
    case ControlKind::Button: {
        auto *button = new QPushButton(text, content);
        button->setAutoDefault(false);
        w = button;
        break;
    }
    }
    w->setObjectName(QLatin1StringView(row.name));
    w->setGeometry(row.rect);
    w->setProperty("styleName", QString::fromUtf16(row.style));
    return w;
}

} // namespace

void build_main_design(QWidget *content)
{
    for (const ShapeRow &row : shapeRows()) {
        QWidget *parent =
            row.parent ? content->findChild<QWidget *>(QLatin1StringView(row.parent)) : content;
        ShapeLook look;
        look.kind = row.kind;
        look.fill = row.fill;
        look.stroke = row.stroke;
        look.thickness = row.thickness;
        look.line = row.line;
        look.rotation = row.rotation;
        if (row.text) {
            look.text = QString::fromUtf16(row.text);
            look.font = QApplication::font();
            look.font.setPixelSize(16);
            look.font.setBold(true);
        }
        auto *shape = new TShape(look, row.rect, parent);
        shape->setObjectName(QLatin1StringView(row.name));
    }

    for (const ControlRow &row : controlRows)
        makeControl(row, content);

    // The message line wraps a long message onto its second line.
    content->findChild<QLabel *>(QStringLiteral("Label6"))->setWordWrap(true);

    // The help button's picture: it takes no input, so a click on it is a click on the button.
    auto *help = content->findChild<QPushButton *>(QStringLiteral("HelpButton"));
    ShapeLook picture;
    picture.kind = Kind::HelpPicture;
    picture.font = QApplication::font();
    auto *image = new TShape(picture, QRectF(3.5, 3, 16, 16), help);
    image->setObjectName(QStringLiteral("Image1"));
}
