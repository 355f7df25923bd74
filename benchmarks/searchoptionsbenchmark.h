// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "applicationlistmodel.h"

class BenchReport;
class QQmlEngine;

/**
 * The filter's search options (accents ignored, every word, ranking) over the filter rows'
 * application lists and keystrokes, against the filter with no option and against
 * KSortFilterProxyModel with a script callback doing the same matching; and the memory that
 * the folded rows take beside the source model's own.
 */
class SearchOptionsBenchmark
{
public:
    SearchOptionsBenchmark(QQmlEngine &engine, BenchReport &report);

    void run();

private:
    void runWorkload(const QVector<ApplicationListModel::Application> &applications,
                     double wordsTarget,
                     double remapTarget,
                     double rankedTarget,
                     double callbackTarget);
    void measureMemory(int rows);

    QQmlEngine &m_engine;
    BenchReport &m_report;
};
