// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "catalogrefresher.h"

#include <KSycoca>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace
{
// A burst of changes (a package install writes many files) is read once it has been quiet
// this long, and at the latest this long after it began.
constexpr int quietMs = 250;
constexpr int longestWaitMs = 1500;
constexpr int builderTimeoutMs = 120000;

struct Reading {
    QDateTime started;
    QVector<FolderWatcher::Watch> watches;
    ApplicationCatalog catalog;
    bool believable = true;
};

QDateTime databaseTime()
{
    return QFileInfo(KSycoca::absoluteFilePath()).lastModified();
}

bool databaseLooksStale(const QVector<FolderWatcher::Watch> &watches)
{
    const QDateTime built = databaseTime();
    if (!built.isValid()) {
        return true;
    }
    return std::any_of(watches.cbegin(), watches.cend(), [&built](const FolderWatcher::Watch &watch) {
        return QFileInfo(watch.path).lastModified() > built;
    });
}

// KService's own check of its database compares the times of the folders it read, not those of
// their subfolders, nor of a folder that was missing then, nor of a file rewritten in place:
// its builder, which a desktop session's daemon runs on every change, reads them all. It is a
// process of its own, waited for here on the worker thread; without it KService's check is all
// there is. posix_spawn, not fork: the host may be large, and no handler of Qt's reaps it.
void runDatabaseBuilder()
{
    const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("kbuildsycoca%1").arg(QT_VERSION_MAJOR)));
    if (program.isEmpty()) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *const argv[] = {const_cast<char *>(program.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0 || pid <= 0) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int status = 0;
        const pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid || (waited < 0 && errno != EINTR)) {
            return;
        }
        if (clock.elapsed() > builderTimeoutMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        QThread::msleep(5);
    }
}

// KService 6 (seen with 6.13) reads a database of more than about 8,000 applications as
// corrupt and then lists none at all. A reading that lost every application while the files
// of the rows in use are still there is KService failing, not an uninstall.
bool lostEverything(const ApplicationCatalog &catalog, const ApplicationEntryList &current)
{
    if (catalog.serviceCount() > 0 || current.isEmpty()) {
        return false;
    }
    for (const ApplicationEntryPtr &entry : current) {
        if (QFileInfo::exists(entry->service->entryPath())) {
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
    // The GUI thread makes no KService database instance of its own, not even to hear of a
    // desktop daemon's rebuilds: KService 6 checks its folders on the thread of an instance
    // at every change, and the folder watch sees every change that matters here.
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
    // Without a change seen, the builder runs only when the database looks older than the folders.
    const bool rebuild = m_rebuild;
    m_rebuild = false;
    auto reading = std::make_shared<Reading>();
    const bool withMenu = m_withMenu;
    const ApplicationEntryList current = m_current;
    const QStringList roots = watchedRoots();

    QThread *thread = QThread::create([reading, rebuild, withMenu, current, roots] {
        reading->started = QDateTime::currentDateTime();
        reading->watches = FolderWatcher::collect(roots);
        if (rebuild || databaseLooksStale(reading->watches)) {
            runDatabaseBuilder();
        }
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
        // A folder that appeared may have been filled before its watch existed, and anything
        // may have changed while the folders had no watch yet: look once more.
        const bool newFolders = m_watcher->setWatches(reading->watches);
        const QDateTime now = QDateTime::currentDateTime();
        const bool changedMeanwhile = std::any_of(reading->watches.cbegin(), reading->watches.cend(), [&reading, &now](const FolderWatcher::Watch &watch) {
            // A time in the future is a clock's mistake, not a change.
            const QDateTime modified = QFileInfo(watch.path).lastModified();
            return modified >= reading->started && modified <= now;
        });
        if (newFolders || changedMeanwhile) {
            m_rebuild = true;
        }
        if (reading->believable) {
            Q_EMIT catalogRead(reading->catalog);
        }
        if (m_pending || newFolders || changedMeanwhile || (m_withMenu && !m_hasMenu)) {
            m_pending = false;
            scheduleRefresh();
        }
    });
    thread->start();
}
