// SPDX-License-Identifier: MIT
#include "widgets/StyleNames.h"

#include <QList>
#include <QPointer>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace holvane {
namespace {

constexpr char StyleNameProperty[] = "styleName";
// The style name the widget's current polish was made for.
constexpr char PolishedProperty[] = "_holvane_polishedStyleName";

QList<QPointer<QWidget>> &pendingWidgets()
{
    static QList<QPointer<QWidget>> widgets;
    return widgets;
}

} // namespace

void set_style_name(QWidget *widget, QStringView name)
{
    const QVariant current = widget->property(StyleNameProperty);
    if (current.toString() == name)
        return;
    widget->setProperty(StyleNameProperty, name.toString());
    if (!pendingWidgets().contains(widget))
        pendingWidgets().append(widget);
}

void apply_style_names()
{
    auto &pending = pendingWidgets();
    while (!pending.isEmpty()) {
        QWidget *widget = pending.takeFirst();
        if (!widget)
            continue;
        const QString name = widget->property(StyleNameProperty).toString();
        if (widget->property(PolishedProperty).toString() == name)
            continue;
        widget->setProperty(PolishedProperty, name);
        QStyle *style = widget->style();
        style->unpolish(widget);
        style->polish(widget);
        widget->update();
    }
}

void mark_style_polished(QWidget *widget)
{
    widget->setProperty(PolishedProperty, widget->property(StyleNameProperty).toString());
}

} // namespace holvane
