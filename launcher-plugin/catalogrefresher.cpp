// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "catalogrefresher.h"

#include "folderwatcher.h"

#include <KSycoca>

#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace
{
// A burst of changes (a package install writes many files) is read once it has been quiet
// this long, and at the latest this long after it began.
constexpr int quietMs = 250;
constexpr int longestWaitMs = 1500;

struct Reading {
    ApplicationCatalog catalog;
    QVector<FolderWatcher::Watch> watches;
    bool believable = true;
};

// KService 6 (seen with 6.13) reads a database of more than about 8,000 applications as
// corrupt and then lists none at all. A reading that lost every application while the files
// of the rows in use are still there is KService failing, not an uninstall.
bool lostEverything(const ApplicationCatalog &catalog, const ApplicationEntryList &current)
{
    if (catalog.serviceCount() > 0 || current.isEmpty()) {
        return false;
    }
    for (const ApplicationEntryPtr &entry : current) {
        if (QFileInfo::exists(entry->entryPath)) {
            return true;
        }
    }
    return false;
}
}

CatalogRefresher::CatalogRefresher(QObject *parent)
    : QObject(parent)
    , m_watcher(new FolderWatcher(this))
{
    qRegisterMetaType<ApplicationCatalog>();
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(quietMs);
    connect(&m_quietTimer, &QTimer::timeout, this, &CatalogRefresher::refresh);
    connect(m_watcher, &FolderWatcher::changed, this, &CatalogRefresher::scheduleRefresh);
}

CatalogRefresher::~CatalogRefresher() = default;

QStringList CatalogRefresher::watchedRoots()
{
    QStringList roots = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &dir : dataDirs) {
        roots.append(dir + QStringLiteral("/desktop-directories"));
    }
    const QStringList configDirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString &dir : configDirs) {
        roots.append(dir + QStringLiteral("/menus"));
    }
    return roots;
}

void CatalogRefresher::start(const ApplicationCatalog &current)
{
    m_current = current.entries();
    m_watcher->setWatches(FolderWatcher::collect(watchedRoots()));
    // A desktop session's daemon rebuilds the database after changes of its own finding.
    connect(KSycoca::self(), qOverload<>(&KSycoca::databaseChanged), this, &CatalogRefresher::scheduleRefresh, Qt::UniqueConnection);
}

void CatalogRefresher::setWithMenu(bool withMenu)
{
    m_withMenu = withMenu;
}

void CatalogRefresher::setCurrent(const ApplicationCatalog &current)
{
    m_current = current.entries();
}

void CatalogRefresher::scheduleRefresh()
{
    if (m_running) {
        m_pending = true;
        return;
    }
    if (!m_quietTimer.isActive()) {
        m_firstChange.start();
        m_quietTimer.start();
        return;
    }
    // Still changing: wait for quiet, but not for ever.
    if (m_firstChange.elapsed() < longestWaitMs - quietMs) {
        m_quietTimer.start();
    }
}

void CatalogRefresher::refresh()
{
    m_running = true;
    m_pending = false;
    auto reading = std::make_shared<Reading>();
    const bool withMenu = m_withMenu;
    const ApplicationEntryList current = m_current;
    const QStringList roots = watchedRoots();

    QThread *thread = QThread::create([reading, withMenu, current, roots] {
        // This thread's own database instance: it needs no watcher of its own.
        KSycoca::disableAutoRebuild();
        reading->watches = FolderWatcher::collect(roots);
        KSycoca::self()->ensureCacheValid();
        reading->catalog = ApplicationCatalog::read(withMenu, current);
        reading->believable = !lostEverything(reading->catalog, current);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, reading] {
        m_running = false;
        // A folder that appeared may have been filled before its watch existed: look once more.
        const bool newFolders = m_watcher->setWatches(reading->watches);
        if (reading->believable) {
            Q_EMIT catalogRead(reading->catalog);
        }
        if (m_pending || newFolders) {
            m_pending = false;
            scheduleRefresh();
        }
    });
    thread->start();
}
