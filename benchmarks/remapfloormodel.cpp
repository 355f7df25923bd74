// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "remapfloormodel.h"

#include <QElapsedTimer>

// Replays stored answers through Qt's sort and filter proxy: setAnswers() only keeps them,
// setStep() picks one step and filters again, and timeSteps() does so for each step in turn.
RemapFloorModel::RemapFloorModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // As the filter under test is set up.
    setDynamicSortFilter(true);
}

RemapFloorModel::~RemapFloorModel() = default;

void RemapFloorModel::setAnswers(const QVector<QVector<bool>> &answers)
{
    m_answers = answers;
}

void RemapFloorModel::setStep(int step)
{
    m_step = step;
    invalidateFilter();
}

qint64 RemapFloorModel::timeSteps(int steps)
{
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < steps; ++step) {
        setStep(step);
        rowCount();
    }
    return timer.nsecsElapsed();
}

bool RemapFloorModel::filterAcceptsRow(int source_row, const QModelIndex &source_parent) const
{
    Q_UNUSED(source_parent)
    if (m_step < 0 || m_step >= m_answers.size()) {
        return true;
    }
    // A row beyond the stored answers is accepted, as is every row while no valid step is set.
    return m_answers.at(m_step).value(source_row, true);
}
