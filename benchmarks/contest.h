// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QVector>

#include <functional>

/**
 * Contestants measured in turns, one repetition of each after the other, so that drift of a
 * shared machine reaches all of them alike.
 *
 * A run answers one figure (nanoseconds, KiB...); the figure of a contestant is the median of
 * its repetitions. Five repetitions are made, nine when a compared ratio lies within 10 % of
 * its target.
 */
class Contest
{
public:
    using Run = std::function<qint64()>;

    /** Adds a contestant; answers its number. */
    int add(const QString &name, const Run &run);

    /** Compares contestant @p ours with @p other against the target ratio ours / other <= @p target. */
    void compare(int ours, int other, double target);

    /** Whether one unrecorded round comes first (on by default): first runs load code and caches. */
    void setWarmUp(bool warmUp);

    /** Runs the repetitions; answers false when a run failed (answered a negative figure). */
    bool run(int minimumRepetitions = 5, int closeRepetitions = 9);

    /** Prints every figure on standard error as it comes (for --verbose). */
    static void setVerbose(bool verbose);

    qint64 median(int contestant) const;
    QString name(int contestant) const;
    int repetitions() const;

private:
    struct Contestant {
        QString name;
        Run run;
        QVector<qint64> figures;
    };
    struct Comparison {
        int ours;
        int other;
        double target;
    };

    bool runRepetitions(int count);
    bool isClose() const;

    QVector<Contestant> m_contestants;
    QVector<Comparison> m_comparisons;
    bool m_warmUp = true;
};
