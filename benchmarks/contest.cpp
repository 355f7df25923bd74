// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "contest.h"

#include "benchsupport.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace
{
// Measures contestants in interleaved rounds and reduces the figures of each to a median. The
// index that add() answers is what compare(), median() and name() take, so contestants come first,
// then comparisons, then run(). A negative figure ends the run at once. The verbose flag is a
// single static, shared by all contests.
bool &verboseFlag()
{
    static bool verbose = false;
    return verbose;
}
}

void Contest::setVerbose(bool verbose)
{
    verboseFlag() = verbose;
}

int Contest::add(const QString &name, const Run &run)
{
    m_contestants.append({name, run, {}});
    return m_contestants.size() - 1;
}

void Contest::compare(int ours, int other, double target)
{
    m_comparisons.append({ours, other, target});
}

void Contest::setWarmUp(bool warmUp)
{
    m_warmUp = warmUp;
}

bool Contest::run(int minimumRepetitions, int closeRepetitions)
{
    if (m_warmUp) {
        for (const Contestant &contestant : std::as_const(m_contestants)) {
            if (contestant.run() < 0) {
                return false;
            }
        }
    }
    if (!runRepetitions(minimumRepetitions)) {
        return false;
    }
    if (isClose()) {
        // Figures accumulate, so only the difference is run: with 5 made and 9 wanted, 4 more.
        return runRepetitions(closeRepetitions - minimumRepetitions);
    }
    return true;
}

bool Contest::runRepetitions(int count)
{
    for (int repetition = 0; repetition < count; ++repetition) {
        for (Contestant &contestant : m_contestants) {
            const qint64 figure = contestant.run();
            if (verboseFlag()) {
                std::fprintf(stderr, "  %s: %lld\n", qPrintable(contestant.name), static_cast<long long>(figure));
            }
            if (figure < 0) {
                return false;
            }
            contestant.figures.append(figure);
        }
    }
    return true;
}

bool Contest::isClose() const
{
    for (const Comparison &comparison : m_comparisons) {
        const qint64 other = median(comparison.other);
        // A median of 0 cannot be a divisor, and nothing lies close to a NaN target.
        if (other <= 0 || std::isnan(comparison.target)) {
            continue;
        }
        const double ratio = double(median(comparison.ours)) / double(other);
        // For a target of 1.2, a ratio of 1.1 is off by about 0.083 and counts as close; 1.0 is
        // off by 0.167 and does not.
        if (std::abs(ratio / comparison.target - 1.0) <= 0.1) {
            return true;
        }
    }
    return false;
}

qint64 Contest::median(int contestant) const
{
    return BenchSupport::median(m_contestants.at(contestant).figures);
}

QString Contest::name(int contestant) const
{
    return m_contestants.at(contestant).name;
}

int Contest::repetitions() const
{
    // After a successful run all contestants have equally many figures, so the first speaks for
    // all.
    return m_contestants.isEmpty() ? 0 : m_contestants.constFirst().figures.size();
}
