// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "applicationcatalog.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class FolderWatcher;

/**
 * Keeps an application catalog up to date where no desktop daemon rebuilds KService's
 * database: watches the folders of applications, menus and menu groups, and after a burst of
 * changes has settled lets KService bring its database up to date and reads the catalog again.
 *
 * The rebuild and the reading run on a worker thread: the 10,000 files of a large install
 * take KService seconds, during which the GUI thread goes on. A database that another
 * process rebuilt (a desktop session's daemon) is read again as well.
 */
class CatalogRefresher : public QObject
{
    Q_OBJECT

public:
    explicit CatalogRefresher(QObject *parent = nullptr);
    ~CatalogRefresher() override;

    /// The folders KService reads applications and their menu from.
    static QStringList watchedRoots();

    /// Starts watching; @p current is the catalog just read, whose unchanged entries later readings keep.
    void start(const ApplicationCatalog &current);
    /// Whether later readings include the menu.
    void setWithMenu(bool withMenu);
    /// The catalog now in use, after the owner took a reading.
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
    bool m_running = false;
    bool m_pending = false;
};
