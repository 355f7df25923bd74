// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "foldedrow.h"

#include <QPersistentModelIndex>
#include <QVector>

class QAbstractItemModel;

/**
 * The folded values of a source model's top-level rows, folded on first use and kept in step
 * with the source's rows. Rows under a parent are folded anew on every use.
 *
 * The owner calls the row-change functions from the source's signals, before the proxy's own
 * handling of them, so that rows are never read at a stale position.
 */
class FoldedRowCache
{
public:
    struct Roles {
        int display = -1;
        int description = -1;
        int keywords = -1;
    };

    /** Forgets every folded row, for new roles, a new source or another way of folding. */
    void clear(const Roles &roles, bool ignoreAccents);

    /** The folded row @p row under @p parent; valid until the next call. */
    FoldedRow &row(const QAbstractItemModel &model, int row, const QModelIndex &parent);

    void rowsInserted(const QModelIndex &parent, int first, int last);
    void rowsRemoved(const QModelIndex &parent, int first, int last);
    void rowsMoved(const QModelIndex &from, int first, int last, const QModelIndex &to, int destination);
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    /** Columns inserted, removed or moved under @p parent. */
    void columnsChanged(const QModelIndex &parent);
    void layoutAboutToBeChanged(const QAbstractItemModel &model);
    void layoutChanged();

private:
    void fold(const QAbstractItemModel &model, const QModelIndex &index, FoldedRow &row) const;

    Roles m_roles;
    bool m_ignoreAccents = false;
    QVector<FoldedRow> m_rows;
    FoldedRow m_childRow;
    // Folded top-level rows and where they stand, across a layout change of the source.
    QVector<QPair<QPersistentModelIndex, FoldedRow>> m_moving;
};
