// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QTemporaryDir>

class BenchReport;

/**
 * The directory model listing a fresh folder sorted by name with folders first, against
 * KDirSortFilterProxyModel over a bare KDirModel and Qt's FolderListModel, then reversing the
 * order of the listed folder.
 */
class SortBenchmark
{
public:
    explicit SortBenchmark(BenchReport &report);

    void run();

private:
    /** A new folder of the fixture's entries, never listed before. */
    QString freshFolder();

    BenchReport &m_report;
    QTemporaryDir m_root;
    int m_folders = 0;
};
