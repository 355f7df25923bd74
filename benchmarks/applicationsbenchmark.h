// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class BenchReport;

/**
 * The application list of org.fenndorival.applications over 2,000 .desktop files of a
 * private XDG tree: building it against a bare KApplicationTrader query and sort and, where
 * it is installed, against the desktop's own launcher model (loaded through its QML import);
 * the GUI thread's work for one application added while shown; the peak memory.
 *
 * Every figure comes from a child process whose XDG folders are the fixture's, so that none of
 * the machine's applications and no KService database of the machine play a part.
 */
class ApplicationsBenchmark
{
public:
    explicit ApplicationsBenchmark(BenchReport &report);

    void run();

    /**
     * The body of a child process: @p kind ("ours", "bare", "desktop", "update", "memory-ours",
     * "memory-bare") over the fixture in @p folder. Answers the line to print: nanoseconds,
     * KiB, "<GUI thread ns> <latency ns>" for an update; empty on failure.
     */
    static QString runChild(const QString &kind, const QString &folder);

private:
    bool writeFixture();
    bool buildDatabase() const;
    QProcessEnvironment environment() const;
    /// Runs a child of @p kind; its figures, or an empty list when it failed.
    QList<qint64> child(const QString &kind, QString *error = nullptr) const;
    void runBuild();
    void runUpdate();
    void runMemory();

    BenchReport &m_report;
    QTemporaryDir m_root;
};
