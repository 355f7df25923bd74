// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "foldedrowcache.h"
#include "searchquery.h"

#include <QSortFilterProxyModel>

/**
 * Narrows a source model to the rows whose "display", "description" or "keywords" value
 * contains filterText, ignoring case.
 *
 * The three roles are found by name in the source model's role names, so any model that
 * exposes roles under these names can be filtered. An empty filterText lets every row through.
 *
 * Opt-in search options, all off by default: ignoreAccents ("touche" finds "Touché"),
 * matchAllWords (every word of the text somewhere in the row, in any order) and
 * sortByRelevance (best matches first, ties in source order). With any of them on, the
 * searched values are folded once per source row and kept in step with the source.
 */
class SmartFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool ignoreAccents READ ignoreAccents WRITE setIgnoreAccents NOTIFY ignoreAccentsChanged)
    Q_PROPERTY(bool matchAllWords READ matchAllWords WRITE setMatchAllWords NOTIFY matchAllWordsChanged)
    Q_PROPERTY(bool sortByRelevance READ sortByRelevance WRITE setSortByRelevance NOTIFY sortByRelevanceChanged)

public:
    explicit SmartFilterModel(QObject *parent = nullptr);
    ~SmartFilterModel() override;

    QString filterText() const;
    void setFilterText(const QString &text);

    /** The number of rows shown, rowCount(). */
    int count() const;

    bool ignoreAccents() const;
    void setIgnoreAccents(bool ignore);

    bool matchAllWords() const;
    void setMatchAllWords(bool everyWord);

    bool sortByRelevance() const;
    void setSortByRelevance(bool sort);

    /**
     * Refuses (keeping the current source) a model that is this one or reaches it through a
     * chain of proxy models: filtering it would recurse without end.
     */
    void setSourceModel(QAbstractItemModel *model) override;

    /**
     * Returns the source row behind the top-level row @p proxyRow, or -1 when there is none.
     */
    Q_INVOKABLE int mapRowToSource(int proxyRow);

Q_SIGNALS:
    void filterTextChanged();
    void countChanged();
    void ignoreAccentsChanged();
    void matchAllWordsChanged();
    void sortByRelevanceChanged();

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;
    bool lessThan(const QModelIndex &source_left, const QModelIndex &source_right) const override;

private:
    bool isFolding() const;
    bool reachesThis(const QAbstractItemModel *model) const;
    void connectSource(QAbstractItemModel *model);
    void lookUpRoles() const;
    bool contains(const QVariant &value) const;
    bool acceptsAsIs(const QAbstractItemModel &model, const QModelIndex &index) const;
    bool acceptsFolded(FoldedRow &folded) const;
    int rankOf(const QModelIndex &sourceIndex) const;
    void resetFolding() const;
    void newGeneration();
    void searchAgain();
    void updateCount();

    QString m_filterText;
    // Role numbers are looked up by name on first use; -1 means not found. They are looked up
    // again after the source resets, and after it inserts rows while one is missing.
    mutable int m_displayRole = -1;
    mutable int m_descriptionRole = -1;
    mutable int m_keywordsRole = -1;
    mutable bool m_rolesStale = false;

    bool m_ignoreAccents = false;
    bool m_matchAllWords = false;
    bool m_sortByRelevance = false;
    SearchQuery m_query;
    // Bumped whenever the rows' answers (their ranks) change meaning.
    quint64 m_generation = 1;
    // The generation before the last change of the text, and what the new text's matches are
    // to that text's.
    quint64 m_previousGeneration = 0;
    SearchQuery::Relations m_relation = SearchQuery::Unrelated;
    // Whether the text without any option may be searched in the folded rows.
    bool m_foldable = true;
    mutable FoldedRowCache m_folded;
    QVector<QMetaObject::Connection> m_sourceConnections;
    // -1 while nobody listens to countChanged.
    int m_count = -1;
};
