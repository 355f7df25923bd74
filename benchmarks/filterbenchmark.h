// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "applicationlistmodel.h"

class BenchReport;
class QQmlEngine;

/**
 * The filter over application lists of several sizes, typed one keystroke at a time, against
 * the filter proxies a theme would otherwise use and two floors.
 */
class FilterBenchmark
{
public:
    FilterBenchmark(QQmlEngine &engine, BenchReport &report);

    void run();

    /** The texts typed, one keystroke after the other, ending with the field cleared. */
    static QStringList keystrokes();

private:
    /** The filter with no option over 20k rows from a ListModel and from KService objects. */
    void runDefaultWorkloads(const QVector<ApplicationListModel::Application> &applications);
    void runDefaultWorkload(const QString &source, QAbstractItemModel &model);
    void runWorkload(const QString &label,
                     const QVector<ApplicationListModel::Application> &applications,
                     double oneRoleTarget,
                     double callbackTarget,
                     double remapTarget);

    QQmlEngine &m_engine;
    BenchReport &m_report;
};
