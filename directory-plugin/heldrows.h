// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QElapsedTimer>
#include <QModelIndex>
#include <QTimer>

#include <functional>

class QAbstractItemModel;
class QObject;

/**
 * The top-level rows of a sorted listing that a proxy holds back while the listing arrives.
 *
 * A sorting QSortFilterProxyModel puts new source rows in place one run of adjacent proxy
 * rows at a time, and goes over all its rows after each run. A batch of names in no order
 * lands in about as many runs as it has rows, so a listing that arrives in batches costs the
 * square of its entries. Held back, the later batches go in place in one pass among the few
 * rows of the first batch: at most one run more than that batch has rows.
 *
 * The followed model appends new rows at the end of its top level (as KDirModel does), so the
 * held rows are those from a watermark on; the watermark follows removals and resets.
 * Rows inserted before it are shown at once.
 *
 * A listing that stays slow has its held rows put in place every half second, as long as
 * keeping up with it costs the proxy little of the time the rows waited.
 */
class HeldRows
{
public:
    /// @p refilter makes the proxy filter its rows again, which puts rows no longer held in place.
    explicit HeldRows(std::function<void()> refilter);

    /**
     * Follows @p model's top level through connections that @p context owns. Must come before
     * the proxy's own connections, so that the watermark has moved when the proxy filters.
     */
    void follow(const QAbstractItemModel *model, QObject *context);

    bool isHolding() const;

    /// Holds back the rows that come from now on, except a first batch into an empty model.
    void start();
    /// Stops holding and puts the held rows in place.
    void stop();
    /// Puts the held rows in place and holds back the rows that come later.
    void release();

    /// Whether the proxy must refuse the row for now.
    bool holds(int sourceRow, const QModelIndex &sourceParent) const
    {
        return m_holding && sourceRow >= m_shown && !sourceParent.isValid();
    }

    /// The number of rows held back.
    int heldCount() const;

private:
    void rowsInserted(const QModelIndex &parent, int first, int last);
    void rowsRemoved(const QModelIndex &parent, int first, int last);
    void releaseIfSlow();

    std::function<void()> m_refilter;
    const QAbstractItemModel *m_model = nullptr;
    // Top-level rows before this one are shown; the others are held while holding.
    int m_shown = 0;
    bool m_holding = false;
    // Since the held rows were last put in place.
    QElapsedTimer m_waiting;
    QTimer m_slowListing;
};
