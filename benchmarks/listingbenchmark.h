// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QTemporaryDir>

class BenchReport;

/**
 * The directory model listing a fresh folder of many files, against a bare KDirModel and Qt's
 * FolderListModel, then reading all six roles of every row, and its peak memory.
 */
class ListingBenchmark
{
public:
    explicit ListingBenchmark(BenchReport &report);

    void run();

    /** The body of a child process for the peak memory: "ours" or "bare" over @p folder. Answers KiB, or -1. */
    static qint64 runChild(const QString &contestant, const QString &folder);

private:
    void runTimes();
    void runMemory();

    /** A new folder of the fixture's files, never listed before. */
    QString freshFolder();

    BenchReport &m_report;
    QTemporaryDir m_root;
    int m_folders = 0;
};
