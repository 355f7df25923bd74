// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QCollator>
#include <QHash>
#include <QString>

class KFileItem;

/**
 * The order of a file view, following KDirSortFilterProxyModel's rules: folders first when
 * asked (also in descending order), then the sort key, then the name, compared naturally
 * ("file2" before "file10"), case-insensitively and by the locale's rules.
 *
 * Two different entries never compare equal, so the order is total: rows stay in place while
 * a listing arrives in batches and while entries are added, renamed or removed.
 */
class EntryComparator
{
public:
    enum class Key {
        Name,
        Time,
        Size,
        Type,
    };

    EntryComparator();

    void setKey(Key key);
    void setDirsFirst(bool dirsFirst);

    /**
     * Whether @p left sorts before @p right. The proxy reverses a descending order itself;
     * @p descending keeps folders first all the same.
     */
    bool lessThan(const KFileItem &left, const KFileItem &right, bool descending) const;

    /// Forgets the names compared so far, for a new folder.
    void clearSortKeys();

private:
    // A copy (shared, so cheap): a later insert may move or clear the cached one.
    QCollatorSortKey sortKey(const QString &text) const;
    int compareKeys(const KFileItem &left, const KFileItem &right) const;
    int compareNames(const KFileItem &left, const KFileItem &right) const;

    QCollator m_collator;
    // A sort is some 14 comparisons per entry; each name goes through the collator once.
    mutable QHash<QString, QCollatorSortKey> m_sortKeys;
    Key m_key = Key::Name;
    bool m_dirsFirst = true;
};
