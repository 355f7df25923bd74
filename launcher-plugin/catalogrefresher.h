// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "applicationcatalog.h"
#include "folderwatcher.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

/**
 * Reads the application catalog and keeps it up to date, also where no desktop daemon
 * rebuilds KService's database: watches the folders of applications, menus and menu groups,
 * and after a burst of changes has settled runs KService's database builder, as such a
 * daemon does, then reads the catalog again. (A daemon's own rebuild follows the same changes,
 * which the watch sees too.)
 *
 * The host process never builds the database itself, and the GUI thread never reads it:
 * KService takes seconds over 10,000 new files, and a single file with a 100,000-entry
 * Keywords list makes KDE Frameworks 5 reserve some 90 GB while reading it. Each refresh runs
 * on a worker thread with a database instance of its own: it collects the folders to watch,
 * runs the builder (a process of its own) when something changed or the database looks older
 * than the folders, and reads the catalog.
 */
class CatalogRefresher : public QObject
{
    Q_OBJECT

public:
    explicit CatalogRefresher(QObject *parent = nullptr);
    ~CatalogRefresher() override;

    /// The folders KService reads applications and their menu from.
    static QStringList watchedRoots();

    /// Starts watching and takes the first reading.
    void start();
    /// Whether readings include the menu; asking for it takes a reading that has it.
    void setWithMenu(bool withMenu);
    /// The catalog now in use, whose unchanged entries later readings keep.
    void setCurrent(const ApplicationCatalog &current);

Q_SIGNALS:
    /// A new reading; entries that did not change are those of the catalog in use.
    void catalogRead(const ApplicationCatalog &catalog);

private:
    void scheduleRefresh();
    void refresh();

    FolderWatcher *m_watcher;
    QTimer m_quietTimer;
    QElapsedTimer m_firstChange;
    ApplicationEntryList m_current;
    bool m_withMenu = false;
    bool m_hasMenu = false;
    bool m_rebuild = false;
    bool m_running = false;
    bool m_pending = false;
};
