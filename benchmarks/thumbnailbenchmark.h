// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class BenchReport;

/**
 * The "thumbnail" role in a grid of 128 px previews over a folder of 2,000 photos, against
 * Qt's Image decoding the same files at the same sourceSize over a FolderListModel: the time
 * to the first screenful (40 previews) with a cold and a warm thumbnail cache, and the peak
 * memory while the grid is paged through the whole folder. Each run is a fresh process with
 * its own thumbnail cache (see runChild()); the folder lies on a real disk, next to the
 * program, not in a tmpfs.
 */
class ThumbnailBenchmark
{
public:
    explicit ThumbnailBenchmark(BenchReport &report);

    void run();

    /**
     * The body of a child process: "first" or "scroll", "ours" or "peer", over @p folder.
     * Answers the line it prints: the nanoseconds to the first screenful, or after paging
     * through the folder how far that took the resident KiB above those at the first
     * screenful, then the peak; empty when a preview failed or the run timed out.
     */
    static QString runChild(const QStringList &arguments);

private:
    bool makePhotos();
    // Sets up the child's environment for @p cache and answers its arguments.
    QStringList childArguments(const QString &kind, const QString &contestant, const QString &cache);
    qint64 child(const QString &kind, const QString &contestant, const QString &cache);
    // Pages a grid through the photos in a child with a cold cache: answers its peak RSS, and
    // in @p growth how far paging took it above its RSS at the first screenful (KiB; -1 when failed).
    qint64 scroll(const QString &contestant, qint64 *growth);
    QString freshCache();

    BenchReport &m_report;
    QTemporaryDir m_root;
    QString m_photos;
    int m_caches = 0;
};
