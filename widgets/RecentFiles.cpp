// SPDX-License-Identifier: MIT
#include "widgets/RecentFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

#include <memory>

namespace {

// The program's settings file (on Linux ~/.config/Holvane/Holvane.conf).
std::unique_ptr<QSettings> settings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Holvane"),
                                       QStringLiteral("Holvane"));
}

} // namespace

TRecentFiles::TRecentFiles(QMenu *menu, QString key, std::function<void(const QString &)> open,
                           QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_key(std::move(key))
    , m_open(std::move(open))
{
    // Read afresh whenever the menu opens: another run of the program may have added files.
    connect(m_menu, &QMenu::aboutToShow, this, &TRecentFiles::rebuild);
    // Filled once now as well, because this also enables or disables the submenu's entry, and a
    // disabled submenu cannot be opened to trigger the refresh.
    rebuild();
}

QStringList TRecentFiles::files() const
{
    // A key not yet stored gives an empty list.
    QStringList files = settings()->value(m_key).toStringList();
    files.removeAll(QString());
    return files.mid(0, MaxFiles);
}

void TRecentFiles::store(const QStringList &files)
{
    // An empty list removes the key instead of storing an empty value.
    if (files.isEmpty())
        settings()->remove(m_key);
    else
        settings()->setValue(m_key, files.mid(0, MaxFiles));
    rebuild();
}

void TRecentFiles::add(const QString &path)
{
    if (path.isEmpty())
        return;
    // The absolute form lets a file named in two ways count as one entry. Removing it before the
    // prepend moves it up: adding b to a, b, c gives b, a, c. When the list is full, store cuts
    // off the oldest.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    list.removeAll(absolute);
    list.prepend(absolute);
    store(list);
}

void TRecentFiles::remove(const QString &path)
{
    QStringList list = files();
    // The path takes the same absolute form as in add, or the comparison would miss the stored
    // entry.
    list.removeAll(QFileInfo(path).absoluteFilePath());
    store(list);
}

void TRecentFiles::clear()
{
    store({});
}

void TRecentFiles::rebuild()
{
    // The entries are deleted later: rebuild may run from one of their own triggered signals.
    for (QAction *action : m_menu->actions()) {
        m_menu->removeAction(action);
        action->deleteLater();
    }
    const QStringList list = files();
    for (int i = 0; i < list.size(); ++i) {
        const QString &path = list[i];
        // "&1 plate.csv": the digit is the entry's mnemonic; the full path is its tip.
        QString name = QFileInfo(path).fileName();
        // A single & would mark a mnemonic, so "R&D.csv" is passed as "R&&D.csv" to show as it is.
        name.replace(u'&', QStringLiteral("&&"));
        // The number is filled in before the name, so a "%1" within a file name is not taken for a
        // placeholder.
        QAction *action =
            m_menu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(name) : name);
        action->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setStatusTip(QDir::toNativeSeparators(path));
        // The lambda copies path, since the list it refers to ends with this call.
        connect(action, &QAction::triggered, this, [this, path] { m_open(path); });
    }
    m_menu->setToolTipsVisible(true);
    if (!list.isEmpty()) {
        m_menu->addSeparator();
        QAction *clearAction =
            m_menu->addAction(QCoreApplication::translate("TRecentFiles", "&Clear List"));
        clearAction->setObjectName(QStringLiteral("RecentFilesClear"));
        connect(clearAction, &QAction::triggered, this, &TRecentFiles::clear);
    }
    // With no files the submenu's own entry is greyed out.
    m_menu->menuAction()->setEnabled(!list.isEmpty());
}

QString remembered_folder(const QString &key)
{
    const QString folder = settings()->value(key).toString();
    // The folder is checked at each reading, as it may have been deleted or renamed since it was
    // kept.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void remember_folder(const QString &key, const QString &filePath)
{
    if (filePath.isEmpty())
        return;
    // Only the folder is kept: "/data/plate.csv" stores "/data".
    settings()->setValue(key, QFileInfo(filePath).absolutePath());
}
