// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QStringList>

class BenchReport;

/**
 * The colorizer on icons of the installed theme against the least that rendering and reading an
 * icon costs, against Kirigami's ImageColors, and its cached answer against a bare hash lookup.
 * Cold icon caches are measured in fresh processes (see runChild()).
 */
class ColorBenchmark
{
public:
    ColorBenchmark(const QString &themeName, BenchReport &report);

    void run();

    /**
     * The body of a child process: one contestant ("ours", "floor" or "imagecolors") over the icon
     * names in a process that has loaded none of them. Answers the nanoseconds, or -1.
     */
    qint64 runChild(const QString &contestant);

    /** 50 application icon names of @p themeName, spread evenly over its list, the same in every process. */
    static QStringList iconNames(const QString &themeName);

private:
    void runWarm();
    void runCached();
    void runCold();

    QString m_themeName;
    QStringList m_names;
    BenchReport &m_report;
};
