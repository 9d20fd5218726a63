// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;

// A window's "Open Recent" menu: the files it last opened or saved, newest first, kept in the
// user's settings (QSettings, the user's preference rather than data) under a key of its own,
// so that they are offered again in the next run. Choosing one hands its path to the window.
class TRecentFiles : public QObject
{
public:
    static constexpr int MaxFiles = 8;

    // menu: the submenu to fill (its title and objectName are the window's); key: the settings
    // key, e.g. "pattern/recentFiles".
    TRecentFiles(QMenu *menu, QString key, std::function<void(const QString &)> open,
                 QObject *parent = nullptr);

    // The path goes to the top of the list (as an absolute path, once).
    void add(const QString &path);
    // The path leaves the list (a file that could not be opened).
    void remove(const QString &path);
    void clear();
    QStringList files() const;

private:
    void rebuild();
    void store(const QStringList &files);

    QMenu *m_menu;
    QString m_key;
    std::function<void(const QString &)> m_open;
};

// The folder a window's file dialogs last used, kept in the user's settings under key ("" when
// none was kept or it is no folder any more); remember_folder keeps the folder of a file chosen.
QString remembered_folder(const QString &key);
void remember_folder(const QString &key, const QString &filePath);
