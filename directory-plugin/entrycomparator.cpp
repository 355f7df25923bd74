// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "entrycomparator.h"

#include <KDirModel>
#include <KFileItem>

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
// The C locale has no collation rules: its collator compares code points and ignores the
// numeric mode, so "file10" would sort before "file2". The root rules (those of en_US) are
// what a file view expects there.
QLocale collationLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C) {
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return locale;
}

template<typename T>
int compareValues(const T &left, const T &right)
{
    if (left < right) {
        return -1;
    }
    return right < left ? 1 : 0;
}
}

EntryComparator::EntryComparator()
    : m_collator(collationLocale())
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void EntryComparator::setKey(Key key)
{
    if (key == m_key) {
        return;
    }
    m_key = key;
    clearRanks();
}

void EntryComparator::setDirsFirst(bool dirsFirst)
{
    if (dirsFirst == m_dirsFirst) {
        return;
    }
    m_dirsFirst = dirsFirst;
    clearRanks();
}

void EntryComparator::clearRanks()
{
    for (Entry &entry : m_entries) {
        entry.rank = -1;
    }
}

void EntryComparator::follow(const KDirModel *model, QObject *context)
{
    m_model = model;
    resetRows(model->rowCount());
    QObject::connect(model, &QAbstractItemModel::rowsInserted, context, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid()) {
            m_entries.insert(first, last - first + 1, Entry());
        }
    });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid()) {
            m_entries.remove(first, last - first + 1);
        }
    });
    // A refreshed entry (renamed, touched, its type found) is read again.
    QObject::connect(model, &QAbstractItemModel::dataChanged, context, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        if (topLeft.parent().isValid()) {
            return;
        }
        for (int row = topLeft.row(); row <= bottomRight.row() && row < m_entries.size(); ++row) {
            m_entries[row] = Entry();
        }
    });
    const auto reset = [this] {
        resetRows(m_model->rowCount());
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, context, reset);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, context, reset);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, context, reset);
}

void EntryComparator::resetRows(int count)
{
    m_entries.clear();
    m_entries.resize(count);
}

void EntryComparator::clearSortKeys()
{
    resetRows(m_model ? m_model->rowCount() : 0);
    m_typeKeys.clear();
}

QCollatorSortKey EntryComparator::sortKey(const QString &text) const
{
    // A copy (shared, so cheap): a later insert may move the cached one.
    const auto it = m_typeKeys.constFind(text);
    if (it != m_typeKeys.constEnd()) {
        return *it;
    }
    return *m_typeKeys.insert(text, m_collator.sortKey(text));
}

EntryComparator::Entry *EntryComparator::keptEntry(const QModelIndex &index) const
{
    if (index.row() >= m_entries.size()) {
        return nullptr;
    }
    Entry &kept = m_entries[index.row()];
    // Asking the model for the parent reads the row's node, a cache miss on every comparison
    // of a sort; the node's address, once known, tells the same without reading it.
    if (kept.node) {
        return kept.node == index.internalPointer() ? &kept : nullptr;
    }
    if (index.parent().isValid()) {
        return nullptr;
    }
    kept.node = index.internalPointer();
    return &kept;
}

const EntryComparator::Entry &EntryComparator::entry(const QModelIndex &index, Entry &scratch) const
{
    Entry *kept = keptEntry(index);
    Entry &entry = kept ? *kept : scratch;
    if (entry.hasName
        && (m_key == Key::Name || (m_key == Key::Time && entry.hasTime) || (m_key == Key::Size && entry.hasSize) || (m_key == Key::Type && entry.hasType))) {
        return entry;
    }
    const KFileItem item = m_model->itemForIndex(index);
    if (!entry.hasName) {
        entry.hasName = true;
        entry.isDir = item.isDir();
        entry.text = item.text();
        entry.nameKey = m_collator.sortKey(entry.text);
    }
    switch (m_key) {
    case Key::Name:
        break;
    case Key::Time: {
        // KFileItem::time() builds a local date and time on every call; its instant is all the order needs.
        const QDateTime time = item.time(KFileItem::ModificationTime);
        entry.time = time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        entry.hasTime = true;
        break;
    }
    case Key::Size:
        entry.size = item.size();
        entry.hasSize = true;
        break;
    case Key::Type:
        entry.mimeType = item.mimetype();
        entry.typeKey = sortKey(item.mimeComment());
        entry.hasType = true;
        break;
    }
    return entry;
}

void EntryComparator::readKeys(int first, int last)
{
    if (!m_model) {
        return;
    }
    Entry scratch;
    for (int row = first; row <= last && row < m_entries.size(); ++row) {
        entry(m_model->index(row, 0), scratch);
    }
}

void EntryComparator::rankRows()
{
    if (!m_model) {
        return;
    }
    const int rows = int(m_entries.size());
    const auto unranked = std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry &entry) {
        return entry.rank < 0;
    });
    // A few new rows go in place among the others at less cost than ranking all of them.
    if (rows < 2 || rows != m_model->rowCount() || unranked * 2 < rows) {
        return;
    }
    QVector<QModelIndex> indexes(rows);
    Entry scratch;
    for (int row = 0; row < rows; ++row) {
        indexes[row] = m_model->index(row, 0);
        // A row whose kept entry is another one's would be ranked on that one's keys.
        if (&entry(indexes.at(row), scratch) != &m_entries.at(row)) {
            clearRanks();
            return;
        }
    }
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    const Entry *entries = m_entries.constData();
    std::sort(order.begin(), order.end(), [&](int left, int right) {
        return compareEntries(entries[left], entries[right], indexes.at(left), indexes.at(right)) < 0;
    });
    for (int place = 0; place < rows; ++place) {
        m_entries[order[place]].rank = place;
    }
}

bool EntryComparator::lessThan(const QModelIndex &left, const QModelIndex &right, bool descending) const
{
    Entry leftScratch;
    Entry rightScratch;
    const Entry &leftEntry = entry(left, leftScratch);
    const Entry &rightEntry = entry(right, rightScratch);
    if (m_dirsFirst && leftEntry.isDir != rightEntry.isDir) {
        return descending ? !leftEntry.isDir : leftEntry.isDir;
    }
    if (leftEntry.rank >= 0 && rightEntry.rank >= 0) {
        return leftEntry.rank < rightEntry.rank;
    }
    return compareEntries(leftEntry, rightEntry, left, right) < 0;
}

int EntryComparator::compareEntries(const Entry &leftEntry, const Entry &rightEntry, const QModelIndex &left, const QModelIndex &right) const
{
    if (m_dirsFirst && leftEntry.isDir != rightEntry.isDir) {
        return leftEntry.isDir ? -1 : 1;
    }
    int result = compareKeys(leftEntry, rightEntry);
    if (result == 0) {
        result = leftEntry.nameKey->compare(*rightEntry.nameKey);
    }
    if (result == 0) {
        // Names the collator finds equal ("a" and "A") still need an order of their own.
        result = leftEntry.text.compare(rightEntry.text);
    }
    if (result == 0) {
        result = m_model->itemForIndex(left).url().toString().compare(m_model->itemForIndex(right).url().toString());
    }
    return result;
}

int EntryComparator::compareKeys(const Entry &left, const Entry &right) const
{
    switch (m_key) {
    case Key::Name:
        return 0;
    case Key::Time:
        return compareValues(left.time, right.time);
    case Key::Size:
        // A folder's size is that of its inode, which says nothing: folders sort by name,
        // before the files.
        if (left.isDir || right.isDir) {
            return compareValues(right.isDir, left.isDir);
        }
        return compareValues(left.size, right.size);
    case Key::Type:
        if (left.mimeType == right.mimeType) {
            return 0;
        }
        return left.typeKey->compare(*right.typeKey);
    }
    return 0;
}
