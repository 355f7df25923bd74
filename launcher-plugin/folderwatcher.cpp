// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "folderwatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// Application folders are shallow; anything beyond these is a loop or a mistake.
constexpr int maximumDepth = 16;
// Counted over the whole list that collect() builds, awaited parents included, so later roots get
// only what earlier ones left.
constexpr int maximumFolders = 2048;
constexpr int maximumParentSteps = 8;

constexpr uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// Only the arrival of an awaited entry, or the loss of the folder itself, matters here, so writes
// and removals inside it are not asked for.
constexpr uint32_t awaitEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// Walks the tree with its own stack instead of recursion. The caller passes a canonical root that
// is already in seen. A folder at depth 16 is still watched, but its subfolders are not listed.
void collectBelow(const QString &root, QSet<QString> &seen, QVector<FolderWatcher::Watch> &watches)
{
    QVector<QPair<QString, int>> pending{{root, 0}};
    while (!pending.isEmpty() && watches.size() < maximumFolders) {
        const auto [path, depth] = pending.takeLast();
        watches.append({path, {}});
        if (depth >= maximumDepth) {
            continue;
        }
        // Listing names never opens an entry; a folder's type comes from the listing.
        QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QString canonical = it.fileInfo().canonicalFilePath();
            if (canonical.isEmpty() || seen.contains(canonical)) {
                continue;
            }
            // Marked when queued, not when visited, so a second link to the same folder cannot
            // queue it again in the meantime.
            seen.insert(canonical);
            pending.append({canonical, depth + 1});
        }
    }
}
}

QVector<FolderWatcher::Watch> FolderWatcher::collect(const QStringList &roots)
{
    QVector<Watch> watches;
    QSet<QString> seen;
    // Maps an awaited parent to its index in watches, so missing roots /x/a and /x/b share one
    // watch on /x with the names a and b.
    QHash<QString, int> awaiting;
    for (const QString &root : roots) {
        const QFileInfo info(root);
        if (info.isDir()) {
            const QString canonical = info.canonicalFilePath();
            if (!canonical.isEmpty() && !seen.contains(canonical)) {
                seen.insert(canonical);
                collectBelow(canonical, seen, watches);
            }
            continue;
        }
        // Not there (yet): wait for the first missing folder on the way to it.
        QString child = QDir::cleanPath(root);
        QString parent = QFileInfo(child).path();
        // Climbs one level per step; parent equals child at the top, which ends the climb. For
        // /u/share/menus with only /u present, the first step finds no /u/share, and the second
        // watches /u for "share".
        for (int step = 0; step < maximumParentSteps && parent != child; ++step) {
            if (QFileInfo(parent).isDir()) {
                const QString name = QFileInfo(child).fileName();
                const auto it = awaiting.constFind(parent);
                if (it != awaiting.constEnd()) {
                    watches[*it].names.insert(name);
                } else {
                    awaiting.insert(parent, watches.size());
                    watches.append({parent, {name}});
                }
                break;
            }
            child = parent;
            parent = QFileInfo(child).path();
        }
    }
    return watches;
}

// Non-blocking because readEvents() reads until the queue is empty; close-on-exec so that spawned
// processes do not inherit the descriptor.
FolderWatcher::FolderWatcher(QObject *parent)
    : QObject(parent)
    , m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // Without inotify the object stays usable but silent: setWatches() answers false and changed()
    // is never emitted.
    if (m_fd < 0) {
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
}

FolderWatcher::~FolderWatcher()
{
    if (m_fd >= 0) {
        // The notifier goes before the descriptor is closed, so the event loop never polls a
        // closed or reused number.
        delete m_notifier;
        ::close(m_fd);
    }
}

bool FolderWatcher::setWatches(const QVector<Watch> &watches)
{
    if (m_fd < 0) {
        return false;
    }
    bool added = false;
    QHash<int, Watch> kept;
    QHash<QString, int> keptDescriptors;
    for (const Watch &watch : watches) {
        if (keptDescriptors.contains(watch.path)) {
            continue;
        }
        const uint32_t mask = (watch.names.isEmpty() ? folderEvents : awaitEvents) | IN_ONLYDIR | IN_DONT_FOLLOW;
        // Adding a path that is watched already answers its descriptor and replaces the mask.
        const int descriptor = inotify_add_watch(m_fd, QFile::encodeName(watch.path).constData(), mask);
        // The folder may have vanished since it was collected, or the user's watch limit may be
        // reached; the remaining folders are still tried.
        if (descriptor < 0) {
            continue;
        }
        // Compares with the previous state, which is why both members are replaced only at the
        // end. A folder that turns from awaited to fully watched counts as added too, as its set
        // of names changes.
        added = added || !m_descriptors.contains(watch.path) || m_watches.value(descriptor).names != watch.names;
        kept.insert(descriptor, watch);
        keptDescriptors.insert(watch.path, descriptor);
    }
    for (auto it = m_watches.constBegin(); it != m_watches.constEnd(); ++it) {
        if (!kept.contains(it.key())) {
            // The kernel answers with IN_IGNORED; by the time readEvents() sees it, m_watches no
            // longer holds the descriptor and the event is skipped.
            inotify_rm_watch(m_fd, it.key());
        }
    }
    m_watches = kept;
    m_descriptors = keptDescriptors;
    return added;
}

void FolderWatcher::readEvents()
{
    bool relevant = false;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof(buffer));
        if (length <= 0) {
            if (length < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + offset);
            // Advances before any continue below; len covers the name with its padding, so the
            // offset lands on the next event.
            offset += ssize_t(sizeof(struct inotify_event) + event->len);
            // Tested before the lookup because an overflow event carries descriptor -1, which
            // belongs to no watch.
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: everything may have changed.
                relevant = true;
                continue;
            }
            const auto it = m_watches.constFind(event->wd);
            if (it == m_watches.constEnd()) {
                continue;
            }
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF) || it->names.isEmpty()) {
                relevant = true;
                continue;
            }
            const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
            relevant = relevant || it->names.contains(name);
        }
    }
    if (relevant) {
        // Emitted once after the queue is drained, however many events were read, and when no
        // iterator into m_watches is in use, so a slot may call setWatches().
        Q_EMIT changed();
    }
}
