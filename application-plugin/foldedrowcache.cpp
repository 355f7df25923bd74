// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "foldedrowcache.h"

#include "textfold.h"

#include <QAbstractItemModel>

#include <algorithm>
#include <utility>

namespace
{
// A keywords value as a list; a value that is no list (one string, a number) is one entry.
QStringList keywordList(const QVariant &value)
{
    QStringList keywords = value.toStringList();
    if (keywords.isEmpty()) {
        const QString text = value.toString();
        if (!text.isEmpty()) {
            keywords.append(text);
        }
    }
    return keywords;
}
}

quint64 characterBits(const QString &text)
{
    quint64 bits = 0;
    for (const QChar c : text) {
        const ushort unit = c.unicode();
        int bit = 0;
        if (unit >= 'a' && unit <= 'z') {
            bit = unit - 'a';
        } else if (unit >= '0' && unit <= '9') {
            bit = 26 + unit - '0';
        } else if (unit == ' ') {
            bit = 36;
        } else {
            bit = 37 + unit % 27;
        }
        bits |= quint64(1) << bit;
    }
    return bits;
}

void FoldedRowCache::clear(const Roles &roles, bool ignoreAccents)
{
    m_roles = roles;
    m_ignoreAccents = ignoreAccents;
    m_rows.clear();
    m_moving.clear();
}

FoldedRow &FoldedRowCache::row(const QAbstractItemModel &model, int row, const QModelIndex &parent)
{
    if (parent.isValid()) {
        m_childRow = FoldedRow();
        fold(model, model.index(row, 0, parent), m_childRow);
        return m_childRow;
    }
    if (row >= m_rows.size()) {
        m_rows.resize(std::max(row + 1, model.rowCount()));
    }
    FoldedRow &folded = m_rows[row];
    if (!folded.isFolded) {
        fold(model, model.index(row, 0), folded);
    }
    // Rows are mostly searched one after the other: the text of one a few rows on is fetched
    // from memory while this one is searched.
    constexpr int ahead = 4;
    if (row + ahead < m_rows.size()) {
        __builtin_prefetch(m_rows.at(row + ahead).text.constData());
    }
    return folded;
}

void FoldedRowCache::fold(const QAbstractItemModel &model, const QModelIndex &index, FoldedRow &row) const
{
    // Each value folded on its own, as folding may change its length.
    const QString display = m_roles.display != -1 ? foldText(model.data(index, m_roles.display).toString(), m_ignoreAccents) : QString();
    const QString description = m_roles.description != -1 ? foldText(model.data(index, m_roles.description).toString(), m_ignoreAccents) : QString();
    QStringList keywords = m_roles.keywords != -1 ? keywordList(model.data(index, m_roles.keywords)) : QStringList();
    qsizetype size = display.size() + 1 + description.size();
    for (QString &keyword : keywords) {
        keyword = foldText(keyword, m_ignoreAccents);
        size += 1 + keyword.size();
    }
    const QChar separator(0);
    QString &text = row.text;
    text.clear();
    text.reserve(size);
    text += display;
    row.displayEnd = int(text.size());
    text += separator;
    text += description;
    row.descriptionEnd = int(text.size());
    for (const QString &keyword : std::as_const(keywords)) {
        text += separator;
        text += keyword;
    }
    row.characters = characterBits(text);
    row.rankGeneration = 0;
    row.isFolded = true;
}

void FoldedRowCache::rowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first >= m_rows.size()) {
        return;
    }
    m_rows.insert(first, last - first + 1, FoldedRow());
}

void FoldedRowCache::rowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first >= m_rows.size()) {
        return;
    }
    m_rows.remove(first, std::min(last + 1, int(m_rows.size())) - first);
}

void FoldedRowCache::rowsMoved(const QModelIndex &from, int first, int last, const QModelIndex &to, int destination)
{
    if (from.isValid() && to.isValid()) {
        return;
    }
    if (from.isValid()) {
        rowsInserted(to, destination, destination + last - first);
        return;
    }
    if (to.isValid()) {
        rowsRemoved(from, first, last);
        return;
    }
    // Rows not folded yet have no entry: fill up to the moved block's end and the destination.
    const int count = last - first + 1;
    if (std::max(last, destination) >= m_rows.size()) {
        m_rows.resize(std::max(last + 1, destination));
    }
    const QVector<FoldedRow> block = m_rows.mid(first, count);
    m_rows.remove(first, count);
    const int at = destination > first ? destination - count : destination;
    m_rows.insert(at, count, FoldedRow());
    std::move(block.begin(), block.end(), m_rows.begin() + at);
}

void FoldedRowCache::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // A range that is no range is ignored, as QSortFilterProxyModel ignores it: an empty QML
    // ListModel announces "everything" as index(0, 0) to index(count - 1, 0), both invalid.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.model() != bottomRight.model() || topLeft.parent() != bottomRight.parent()) {
        return;
    }
    if (topLeft.parent().isValid() || topLeft.column() > 0) {
        return;
    }
    for (int row = topLeft.row(), last = std::min(bottomRight.row(), int(m_rows.size()) - 1); row <= last; ++row) {
        m_rows[row] = FoldedRow();
    }
}

void FoldedRowCache::columnsChanged(const QModelIndex &parent)
{
    // Column 0, which the rows are folded from, may now hold other values.
    if (!parent.isValid()) {
        m_rows.clear();
        m_moving.clear();
    }
}

void FoldedRowCache::layoutAboutToBeChanged(const QAbstractItemModel &model)
{
    m_moving.clear();
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).isFolded) {
            m_moving.append({QPersistentModelIndex(model.index(row, 0)), m_rows.at(row)});
        }
    }
    m_rows.clear();
}

void FoldedRowCache::layoutChanged()
{
    // Rows folded while the layout changed may stand where another row is now.
    m_rows.clear();
    for (const auto &moved : std::as_const(m_moving)) {
        const QPersistentModelIndex &index = moved.first;
        if (!index.isValid() || index.parent().isValid()) {
            continue;
        }
        if (index.row() >= m_rows.size()) {
            m_rows.resize(index.row() + 1);
        }
        m_rows[index.row()] = moved.second;
    }
    m_moving.clear();
}
