// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

class QSocketNotifier;

/**
 * Tells when anything changes in a set of folders: a file created, removed, renamed, written
 * or touched, or a folder appearing where one is awaited.
 *
 * Linux inotify, one watch per folder: the files themselves are never opened, so a FIFO or a
 * device among them cannot block, and a folder holding 10,000 files costs one watch.
 */
class FolderWatcher : public QObject
{
    Q_OBJECT

public:
    /// A folder to watch; with @p names, only changes of those entries count (a folder awaited below it).
    struct Watch {
        QString path;
        QSet<QString> names;
    };

    /**
     * The folders below @p roots, each root included: symbolic links are followed, each folder
     * counted once however many ways lead to it (so a link loop ends), within a bounded depth
     * and number. A root that does not exist is awaited in its nearest existing parent.
     */
    static QVector<Watch> collect(const QStringList &roots);

    explicit FolderWatcher(QObject *parent = nullptr);
    ~FolderWatcher() override;

    /// Watches exactly @p watches from now on. Answers whether a folder was added.
    bool setWatches(const QVector<Watch> &watches);

Q_SIGNALS:
    void changed();

private:
    void readEvents();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, Watch> m_watches;
    QHash<QString, int> m_descriptors;
};
