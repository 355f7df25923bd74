// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QSortFilterProxyModel>
#include <QVector>

/**
 * A filter proxy that only looks its answers up: what Qt's proxy itself spends after
 * invalidateFilter(), with the deciding work done beforehand.
 */
class RemapFloorModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RemapFloorModel(QObject *parent = nullptr);
    ~RemapFloorModel() override;

    /** The answer of every source row for each step, computed before timing. */
    void setAnswers(const QVector<QVector<bool>> &answers);

    /** Switches to the answers of @p step and filters again. */
    void setStep(int step);

    /** Goes through steps 0 to @p steps - 1, as typing goes through its texts; the nanoseconds it took. */
    qint64 timeSteps(int steps);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;

private:
    QVector<QVector<bool>> m_answers;
    int m_step = -1;
};
