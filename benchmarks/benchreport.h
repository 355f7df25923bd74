// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <limits>

/**
 * The rows of the benchmark table: one figure of ours against one peer or floor, their ratio
 * and the target the ratio must meet. Prints the table, draws the chart of the ratios and
 * writes the record of a run.
 */
class BenchReport
{
public:
    enum Unit {
        Nanoseconds,
        NanosecondsPerCall,
        KiB,
    };

    static constexpr double noTarget = std::numeric_limits<double>::quiet_NaN();

    /**
     * Adds a row. The ratio is @p ours / @p theirs and holds when it is at most @p target;
     * rows without target are for reference.
     */
    void add(const QString &workload, double ours, const QString &against, double theirs, Unit unit, double target, int repetitions);

    /** Adds a line under the table, for what a figure cannot say (a failed run, a mismatch). */
    void addNote(const QString &note);

    QString table() const;
    /** The targets met and missed, as lines of Markdown, from the rows. */
    QString summary() const;
    QStringList notes() const;
    int misses() const;

    /** Draws the ratios on a logarithmic axis, each with its target, into a PNG file. */
    bool writeChart(const QString &path) const;

    /**
     * Writes the record of a run: @p cores, @p command, the table, the chart and @p notesFiles.
     * With a @p section title the record is a section of that title, to be included in another
     * record as one of its notes files.
     */
    bool writeMarkdown(const QString &path,
                       const QString &command,
                       const QString &chartPath,
                       const QStringList &notesFiles,
                       int cores,
                       const QString &section = QString()) const;

private:
    struct Row {
        QString workload;
        double ours;
        QString against;
        double theirs;
        Unit unit;
        double target;
        int repetitions;

        double ratio() const;
        bool hasTarget() const;
        bool holds() const;
    };

    static QString format(double value, Unit unit);

    QVector<Row> m_rows;
    QStringList m_notes;
};
