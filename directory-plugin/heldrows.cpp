// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "heldrows.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <utility>

namespace
{
// How often a slow listing's held rows are looked at.
constexpr int slowListingTick = 500;

// Qt's proxy goes over all its rows once for each run of new rows, at about a nanosecond a
// row. Rows held for a millisecond may cost this many row steps to put in place: about a
// twentieth of the time they waited.
constexpr qint64 rowStepsPerMs = 50000;
}

HeldRows::HeldRows(std::function<void()> refilter)
    : m_refilter(std::move(refilter))
{
    m_slowListing.setInterval(slowListingTick);
    QObject::connect(&m_slowListing, &QTimer::timeout, [this] {
        releaseIfSlow();
    });
}

void HeldRows::follow(const QAbstractItemModel *model, QObject *context)
{
    m_model = model;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context, [this](const QModelIndex &parent, int first, int last) {
        rowsInserted(parent, first, last);
    });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, [this](const QModelIndex &parent, int first, int last) {
        rowsRemoved(parent, first, last);
    });
    // A reset empties the model (KDirModel's, for a new folder): its next rows are a first batch.
    QObject::connect(model, &QAbstractItemModel::modelReset, context, [this] {
        m_shown = m_model->rowCount();
        m_waiting.start();
    });
}

bool HeldRows::isHolding() const
{
    return m_holding;
}

int HeldRows::heldCount() const
{
    return m_holding && m_model ? m_model->rowCount() - m_shown : 0;
}

void HeldRows::start()
{
    if (m_holding || !m_model) {
        return;
    }
    m_holding = true;
    m_shown = m_model->rowCount();
    m_waiting.start();
    m_slowListing.start();
}

void HeldRows::stop()
{
    if (!m_holding) {
        return;
    }
    const bool held = heldCount() > 0;
    m_holding = false;
    m_slowListing.stop();
    if (held) {
        m_refilter();
    }
}

void HeldRows::release()
{
    if (heldCount() <= 0) {
        return;
    }
    m_shown = m_model->rowCount();
    m_waiting.start();
    m_refilter();
}

void HeldRows::rowsInserted(const QModelIndex &parent, int first, int last)
{
    if (!m_holding || parent.isValid()) {
        return;
    }
    const int count = last - first + 1;
    // Into an empty model the rows form one run: shown at once, so that a view has its first
    // rows, and few enough that the held ones go in among them cheaply.
    if (m_shown == 0 && m_model->rowCount() == count) {
        m_shown = count;
        return;
    }
    if (first < m_shown) {
        m_shown += count;
    }
}

void HeldRows::rowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first >= m_shown) {
        return;
    }
    m_shown -= std::min(last, m_shown - 1) - first + 1;
}

void HeldRows::releaseIfSlow()
{
    const qint64 held = heldCount();
    if (held <= 0) {
        return;
    }
    // Once fewer rows are held than shown, putting them in place costs about held x all row
    // steps, and every later batch as much again for its size: a listing is shown as it comes
    // only while that stays a small share of the time the rows waited.
    const qint64 all = m_model->rowCount();
    if (held * all > rowStepsPerMs * m_waiting.elapsed()) {
        return;
    }
    release();
}
