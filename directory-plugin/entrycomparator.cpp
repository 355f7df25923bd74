// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "entrycomparator.h"

#include <KDirModel>
#include <KFileItem>

#include <QDateTime>

#include <limits>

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
    m_key = key;
}

void EntryComparator::setDirsFirst(bool dirsFirst)
{
    m_dirsFirst = dirsFirst;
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

const EntryComparator::Entry &EntryComparator::entry(const QModelIndex &index, Entry &scratch) const
{
    const bool kept = !index.parent().isValid() && index.row() < m_entries.size();
    Entry &entry = kept ? m_entries[index.row()] : scratch;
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

bool EntryComparator::lessThan(const QModelIndex &left, const QModelIndex &right, bool descending) const
{
    Entry leftScratch;
    Entry rightScratch;
    const Entry &leftEntry = entry(left, leftScratch);
    const Entry &rightEntry = entry(right, rightScratch);
    if (m_dirsFirst && leftEntry.isDir != rightEntry.isDir) {
        return descending ? !leftEntry.isDir : leftEntry.isDir;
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
    return result < 0;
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
