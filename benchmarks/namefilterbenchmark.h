// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class BenchReport;

/**
 * DirModel's name filters set on a listed folder: ten thousand patterns of every kind over
 * 4,000 files against listing those files, and patterns that make a backtracking matcher
 * blow up over crafted names against a plain suffix over the same names.
 */
class NameFilterBenchmark
{
public:
    explicit NameFilterBenchmark(BenchReport &report);

    void run();

private:
    QString makeFolder(const QString &name, const QStringList &files);

    BenchReport &m_report;
    QTemporaryDir m_root;
};
