// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <KIO/Global>

#include <QCollator>
#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QVector>

#include <optional>

class KDirModel;
class KFileItem;
class QObject;

/**
 * The order of a file view, following KDirSortFilterProxyModel's rules: folders first when
 * asked (also in descending order), then the sort key, then the name, compared naturally
 * ("file2" before "file10"), case-insensitively and by the locale's rules.
 *
 * Two different entries never compare equal, so the order is total: rows stay in place while
 * a listing arrives in batches and while entries are added, renamed or removed.
 *
 * What a comparison needs of an entry (its name's collation key, its time, size or type) is
 * read once per row of the followed model and kept until that row changes.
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
     * Keeps the keys of @p model's top-level rows in step with its rows, through connections
     * that @p context owns. Must come before any other connection to @p model that sorts, so
     * that a new or changed row is known when it is compared.
     */
    void follow(const KDirModel *model, QObject *context);

    /**
     * Whether the entry at @p left (an index of the followed model) sorts before the one at
     * @p right. The proxy reverses a descending order itself; @p descending keeps folders
     * first all the same.
     */
    bool lessThan(const QModelIndex &left, const QModelIndex &right, bool descending) const;

    /// Forgets the keys read so far, for a new folder.
    void clearSortKeys();

    /// Reads the keys of the top-level rows @p first to @p last now, before they are compared.
    void readKeys(int first, int last);

    /**
     * Puts the followed model's top-level rows in order once, when most of them have no place
     * in it yet (a listing's held rows, a new key): the proxy's own sort then compares two
     * numbers instead of two entries' keys. A row added or changed later has no place and is
     * compared by its keys.
     */
    void rankRows();

private:
    struct Entry {
        // What a comparison by name reads comes first, within one cache line: a sort reads
        // the entries of its rows in no order.
        // The model's node behind the row, once it is known to be a top-level one.
        const void *node = nullptr;
        std::optional<QCollatorSortKey> nameKey;
        bool hasName = false;
        bool isDir = false;
        bool hasTime = false;
        bool hasSize = false;
        bool hasType = false;
        // The row's place among the rows ranked together (as the current key and folders
        // first sort them); -1 for none.
        int rank = -1;
        qint64 time = 0;
        KIO::filesize_t size = 0;
        QString text;
        QString mimeType;
        std::optional<QCollatorSortKey> typeKey;
    };

    // The entry of a top-level row, its keys read as far as the current key needs.
    const Entry &entry(const QModelIndex &index, Entry &scratch) const;
    // The kept entry of @p index, or null for a row that is not a top-level one.
    Entry *keptEntry(const QModelIndex &index) const;
    QCollatorSortKey sortKey(const QString &text) const;
    int compareKeys(const Entry &left, const Entry &right) const;
    // Negative when @p left sorts before @p right in ascending order, positive after; never 0
    // for two rows.
    int compareEntries(const Entry &left, const Entry &right, const QModelIndex &leftIndex, const QModelIndex &rightIndex) const;
    void clearRanks();
    void resetRows(int count);

    QCollator m_collator;
    const KDirModel *m_model = nullptr;
    // One per top-level row of the followed model.
    mutable QVector<Entry> m_entries;
    // Types are few: each description goes through the collator once.
    mutable QHash<QString, QCollatorSortKey> m_typeKeys;
    Key m_key = Key::Name;
    bool m_dirsFirst = true;
};
