// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "catalogrefresher.h"

#include <KSycoca>

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace
{
// A burst of changes (a package install writes many files) is read once it has been quiet
// this long, and at the latest this long after it began.
constexpr int quietMs = 250;
constexpr int longestWaitMs = 1500;
constexpr int builderTimeoutMs = 120000;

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
    connect(m_watcher, &FolderWatcher::changed, this, [this] {
        m_rebuild = true;
        scheduleRefresh();
    });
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

void CatalogRefresher::start()
{
    // Watching starts first, so that nothing changing during the first reading goes unseen.
    m_watches = FolderWatcher::collect(watchedRoots());
    m_watcher->setWatches(m_watches);
    // A desktop session's daemon rebuilds the database after changes of its own finding.
    connect(KSycoca::self(), qOverload<>(&KSycoca::databaseChanged), this, &CatalogRefresher::scheduleRefresh, Qt::UniqueConnection);
    refresh();
}

void CatalogRefresher::setWithMenu(bool withMenu)
{
    m_withMenu = withMenu;
    if (withMenu && !m_hasMenu) {
        scheduleRefresh();
    }
}

void CatalogRefresher::setCurrent(const ApplicationCatalog &current)
{
    m_current = current.entries();
    m_hasMenu = current.hasMenu();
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
    if (m_running) {
        m_pending = true;
        return;
    }
    m_running = true;
    m_pending = false;
    // After a change someone else's builder saw to, the database is up to date already.
    const bool rebuild = m_rebuild || databaseLooksStale();
    m_rebuild = false;
    if (rebuild && startBuilder()) {
        return;
    }
    readCatalog();
}

bool CatalogRefresher::databaseLooksStale() const
{
    const QFileInfo database(KSycoca::absoluteFilePath());
    if (!database.exists()) {
        return true;
    }
    const QDateTime built = database.lastModified();
    for (const FolderWatcher::Watch &watch : m_watches) {
        if (QFileInfo(watch.path).lastModified() > built) {
            return true;
        }
    }
    return false;
}

// KService's own check of its database compares the times of the folders it read, not those of
// their subfolders, nor of a folder that was missing then, nor of a file rewritten in place:
// its builder, which a desktop session's daemon runs on every change, reads them all. It runs
// as a process of its own, watched from the event loop; without it KService's check is all
// there is.
bool CatalogRefresher::startBuilder()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("kbuildsycoca%1").arg(QT_VERSION_MAJOR));
    if (program.isEmpty()) {
        return false;
    }
    // Not a child of this object: should the model go first, the builder still finishes on
    // its own, and nothing waits for it or kills it on the way out.
    auto *builder = new QProcess;
    builder->setProgram(program);
    builder->setStandardOutputFile(QProcess::nullDevice());
    builder->setStandardErrorFile(QProcess::nullDevice());
    connect(builder, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), builder, &QObject::deleteLater);
    connect(builder, &QProcess::errorOccurred, builder, [builder](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            builder->deleteLater();
        }
    });
    // Once, whether it finished, crashed or never started.
    const auto done = [this, ended = std::make_shared<bool>(false)] {
        if (*ended) {
            return;
        }
        *ended = true;
        readCatalog();
    };
    connect(builder, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, done);
    connect(builder, &QProcess::errorOccurred, this, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            done();
        }
    });
    QTimer::singleShot(builderTimeoutMs, builder, [builder] {
        if (builder->processId() > 0) {
            builder->kill();
        }
    });
    builder->start();
    return true;
}

void CatalogRefresher::readCatalog()
{
    auto reading = std::make_shared<Reading>();
    const bool withMenu = m_withMenu;
    const ApplicationEntryList current = m_current;
    const QStringList roots = watchedRoots();

    QThread *thread = QThread::create([reading, withMenu, current, roots] {
        reading->watches = FolderWatcher::collect(roots);
        // This thread's own database instance, opened after the builder ran; it needs no
        // watcher of its own.
        KSycoca::disableAutoRebuild();
        KSycoca::self()->ensureCacheValid();
        reading->catalog = ApplicationCatalog::read(withMenu, current);
        reading->believable = !lostEverything(reading->catalog, current);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, reading] {
        m_running = false;
        m_watches = reading->watches;
        // A folder that appeared may have been filled before its watch existed: look once more.
        const bool newFolders = m_watcher->setWatches(m_watches);
        if (reading->believable) {
            Q_EMIT catalogRead(reading->catalog);
        }
        if (m_pending || newFolders || (m_withMenu && !m_hasMenu)) {
            m_pending = false;
            scheduleRefresh();
        }
    });
    thread->start();
}
