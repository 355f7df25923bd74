// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QTemporaryDir>

class BenchReport;

/**
 * The directory model listing a fresh folder sorted by name with folders first, against
 * KDirSortFilterProxyModel over a bare KDirModel, Qt's FolderListModel and its own unsorted
 * listing of such a folder, then reversing the order of the listed folder; at 10,000 and at
 * 100,000 entries.
 */
class SortBenchmark
{
public:
    explicit SortBenchmark(BenchReport &report);

    void run();

private:
    void runSize(int entryCount, int repetitions, bool withTargets);

    /** A new folder of @p entryCount entries (one in twenty a folder), never listed before. */
    QString freshFolder(int entryCount);

    BenchReport &m_report;
    QTemporaryDir m_root;
    int m_folders = 0;
};
