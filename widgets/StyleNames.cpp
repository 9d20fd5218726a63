// SPDX-License-Identifier: MIT
#include "widgets/StyleNames.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace holvane {
namespace {

constexpr char StyleNameProperty[] = "styleName";

// What this file knows of a widget whose style name it has set: the name it has now and the name
// its current polish was made for. Reading a dynamic property searches the widget's class
// properties by name first, which a keystroke would pay for several times over; the names are
// kept here instead, the property itself being written only when the name changes.
struct Names
{
    QPointer<QWidget> widget; // null once the widget is gone (its address may then be reused)
    QString current;
    QString polished;
    bool pending = false;
};

QHash<const QWidget *, Names> &knownWidgets()
{
    static QHash<const QWidget *, Names> widgets;
    return widgets;
}

QList<QPointer<QWidget>> &pendingWidgets()
{
    static QList<QPointer<QWidget>> widgets;
    return widgets;
}

Names &names_of(QWidget *widget)
{
    Names &names = knownWidgets()[widget];
    if (names.widget != widget) {
        // First seen (or a new widget at a gone one's address): the name it was designed with,
        // which is the one it is polished with when first shown.
        names.widget = widget;
        names.current = names.polished = widget->property(StyleNameProperty).toString();
        names.pending = false;
    }
    return names;
}

} // namespace

void set_style_name(QWidget *widget, QStringView name)
{
    Names &names = names_of(widget);
    if (names.current == name)
        return;
    names.current = name.toString();
    widget->setProperty(StyleNameProperty, names.current);
    if (!names.pending) {
        names.pending = true;
        pendingWidgets().append(widget);
    }
}

void apply_style_names()
{
    auto &pending = pendingWidgets();
    while (!pending.isEmpty()) {
        QWidget *widget = pending.takeFirst();
        if (!widget)
            continue;
        Names &names = names_of(widget);
        names.pending = false;
        if (names.polished == names.current)
            continue;
        names.polished = names.current;
        QStyle *style = widget->style();
        style->unpolish(widget);
        style->polish(widget);
        widget->update();
    }
}

} // namespace holvane
