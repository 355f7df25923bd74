// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "entrycomparator.h"

#include <KFileItem>

namespace
{
// Bounds the cache of a folder that changes all the time; a full one starts over.
constexpr int maximumSortKeys = 200000;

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

void EntryComparator::clearSortKeys()
{
    m_sortKeys.clear();
}

QCollatorSortKey EntryComparator::sortKey(const QString &text) const
{
    auto it = m_sortKeys.constFind(text);
    if (it != m_sortKeys.constEnd()) {
        return *it;
    }
    if (m_sortKeys.size() >= maximumSortKeys) {
        m_sortKeys.clear();
    }
    return *m_sortKeys.insert(text, m_collator.sortKey(text));
}

void EntryComparator::setKey(Key key)
{
    m_key = key;
}

void EntryComparator::setDirsFirst(bool dirsFirst)
{
    m_dirsFirst = dirsFirst;
}

bool EntryComparator::lessThan(const KFileItem &left, const KFileItem &right, bool descending) const
{
    if (m_dirsFirst) {
        const bool leftIsDir = left.isDir();
        if (leftIsDir != right.isDir()) {
            return descending ? !leftIsDir : leftIsDir;
        }
    }
    int result = compareKeys(left, right);
    if (result == 0) {
        result = compareNames(left, right);
    }
    return result < 0;
}

int EntryComparator::compareKeys(const KFileItem &left, const KFileItem &right) const
{
    switch (m_key) {
    case Key::Name:
        return 0;
    case Key::Time:
        return compareValues(left.time(KFileItem::ModificationTime), right.time(KFileItem::ModificationTime));
    case Key::Size: {
        // A folder's size is that of its inode, which says nothing: folders sort by name,
        // before the files.
        const bool leftIsDir = left.isDir();
        const bool rightIsDir = right.isDir();
        if (leftIsDir || rightIsDir) {
            return compareValues(rightIsDir, leftIsDir);
        }
        return compareValues(left.size(), right.size());
    }
    case Key::Type:
        if (left.mimetype() == right.mimetype()) {
            return 0;
        }
        return sortKey(left.mimeComment()).compare(sortKey(right.mimeComment()));
    }
    return 0;
}

int EntryComparator::compareNames(const KFileItem &left, const KFileItem &right) const
{
    const QString leftText = left.text();
    const QString rightText = right.text();
    int result = sortKey(leftText).compare(sortKey(rightText));
    if (result != 0) {
        return result;
    }
    // Names the collator finds equal ("a" and "A") still need an order of their own.
    result = leftText.compare(rightText);
    if (result != 0) {
        return result;
    }
    return left.url().toString().compare(right.url().toString());
}
