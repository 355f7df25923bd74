// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "smartfiltermodel.h"

#include <QMetaMethod>
#include <QSet>

#include <utility>

namespace
{
bool hasUnpairedSurrogate(const QString &text)
{
    for (int i = 0, size = text.size(); i < size; ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (unit.isSurrogate()) {
            return true;
        }
    }
    return false;
}
}

SmartFilterModel::SmartFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
    resetFolding();

    connect(this, &QAbstractItemModel::rowsInserted, this, &SmartFilterModel::updateCount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &SmartFilterModel::updateCount);
    connect(this, &QAbstractItemModel::modelReset, this, &SmartFilterModel::updateCount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &SmartFilterModel::updateCount);
}

SmartFilterModel::~SmartFilterModel() = default;

QString SmartFilterModel::filterText() const
{
    return m_filterText;
}

void SmartFilterModel::setFilterText(const QString &text)
{
    if (text == m_filterText) {
        return;
    }
    m_filterText = text;
    const SearchQuery previous = m_query;
    m_query.set(m_filterText, m_ignoreAccents, m_matchAllWords);
    // Typing narrows or widens the text: the rows' answers to the text before decide many
    // answers to the new one without searching.
    m_relation = m_query.relationTo(previous);
    m_previousGeneration = m_generation;
    ++m_generation;
    // A NUL character is what joins a row's values.
    m_foldable = !hasUnpairedSurrogate(m_filterText) && !m_filterText.contains(QChar(0));
    searchAgain();
    Q_EMIT filterTextChanged();
}

int SmartFilterModel::count() const
{
    return rowCount();
}

bool SmartFilterModel::ignoreAccents() const
{
    return m_ignoreAccents;
}

void SmartFilterModel::setIgnoreAccents(bool ignore)
{
    if (ignore == m_ignoreAccents) {
        return;
    }
    m_ignoreAccents = ignore;
    resetFolding();
    m_query.set(m_filterText, m_ignoreAccents, m_matchAllWords);
    newGeneration();
    if (!m_filterText.isEmpty()) {
        searchAgain();
    }
    Q_EMIT ignoreAccentsChanged();
}

bool SmartFilterModel::matchAllWords() const
{
    return m_matchAllWords;
}

void SmartFilterModel::setMatchAllWords(bool everyWord)
{
    if (everyWord == m_matchAllWords) {
        return;
    }
    m_matchAllWords = everyWord;
    m_query.set(m_filterText, m_ignoreAccents, m_matchAllWords);
    newGeneration();
    if (!m_filterText.isEmpty()) {
        searchAgain();
    }
    Q_EMIT matchAllWordsChanged();
}

bool SmartFilterModel::sortByRelevance() const
{
    return m_sortByRelevance;
}

void SmartFilterModel::setSortByRelevance(bool sort)
{
    if (sort == m_sortByRelevance) {
        return;
    }
    m_sortByRelevance = sort;
    newGeneration();
    // The rows that match stay the same; only their order changes. Column -1 is source order.
    QSortFilterProxyModel::sort(sort ? 0 : -1);
    // But the plain search looks for a text with a lone surrogate or a NUL character in the
    // values as they are, the options in the folded ones: other rows may match.
    if (!m_foldable && !m_filterText.isEmpty() && !m_ignoreAccents && !m_matchAllWords) {
        invalidateFilter();
    }
    Q_EMIT sortByRelevanceChanged();
}

void SmartFilterModel::setSourceModel(QAbstractItemModel *model)
{
    if (model == sourceModel()) {
        // The same model again: the base class resets the rows, as it always has.
        QSortFilterProxyModel::setSourceModel(model);
        return;
    }
    if (model && reachesThis(model)) {
        return;
    }
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections)) {
        disconnect(connection);
    }
    m_sourceConnections.clear();
    // Another model numbers its roles its own way: look them up again on the next row filtered.
    m_displayRole = -1;
    m_descriptionRole = -1;
    m_keywordsRole = -1;
    m_rolesStale = false;
    resetFolding();
    // Before the base class connects: the folded rows follow a change before it filters again.
    connectSource(model);
    QSortFilterProxyModel::setSourceModel(model);
}

bool SmartFilterModel::reachesThis(const QAbstractItemModel *model) const
{
    QSet<const QAbstractItemModel *> seen;
    for (const QAbstractItemModel *next = model; next;) {
        // A chain that comes back to a model seen before loops without us: refuse it as well.
        if (next == this || seen.contains(next)) {
            return true;
        }
        seen.insert(next);
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(next);
        next = proxy ? proxy->sourceModel() : nullptr;
    }
    return false;
}

void SmartFilterModel::connectSource(QAbstractItemModel *model)
{
    if (!model) {
        return;
    }
    m_sourceConnections = {
        connect(model,
                &QAbstractItemModel::modelReset,
                this,
                [this] {
                    // A reset may bring other role names.
                    m_displayRole = -1;
                    m_descriptionRole = -1;
                    m_keywordsRole = -1;
                    resetFolding();
                }),
        connect(model,
                &QAbstractItemModel::rowsInserted,
                this,
                [this](const QModelIndex &parent, int first, int last) {
                    // A QML ListModel adds a role when the first element that has it arrives.
                    if (m_displayRole == -1 || m_descriptionRole == -1 || m_keywordsRole == -1) {
                        m_rolesStale = true;
                    }
                    m_folded.rowsInserted(parent, first, last);
                }),
        connect(model,
                &QAbstractItemModel::rowsRemoved,
                this,
                [this](const QModelIndex &parent, int first, int last) {
                    m_folded.rowsRemoved(parent, first, last);
                }),
        connect(model,
                &QAbstractItemModel::rowsMoved,
                this,
                [this](const QModelIndex &from, int first, int last, const QModelIndex &to, int destination) {
                    m_folded.rowsMoved(from, first, last, to, destination);
                }),
        connect(model,
                &QAbstractItemModel::dataChanged,
                this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    m_folded.dataChanged(topLeft, bottomRight);
                }),
        connect(model,
                &QAbstractItemModel::columnsInserted,
                this,
                [this](const QModelIndex &parent) {
                    m_folded.columnsChanged(parent);
                }),
        connect(model,
                &QAbstractItemModel::columnsRemoved,
                this,
                [this](const QModelIndex &parent) {
                    m_folded.columnsChanged(parent);
                }),
        connect(model,
                &QAbstractItemModel::columnsMoved,
                this,
                [this](const QModelIndex &from, int, int, const QModelIndex &to) {
                    m_folded.columnsChanged(from);
                    m_folded.columnsChanged(to);
                }),
        connect(model,
                &QAbstractItemModel::layoutAboutToBeChanged,
                this,
                [this, model] {
                    m_folded.layoutAboutToBeChanged(*model);
                }),
        connect(model,
                &QAbstractItemModel::layoutChanged,
                this,
                [this] {
                    m_folded.layoutChanged();
                }),
    };
}

int SmartFilterModel::mapRowToSource(int proxyRow)
{
    return mapToSource(index(proxyRow, 0)).row();
}

bool SmartFilterModel::isFolding() const
{
    return m_ignoreAccents || m_matchAllWords || m_sortByRelevance;
}

void SmartFilterModel::resetFolding() const
{
    m_folded.clear({m_displayRole, m_descriptionRole, m_keywordsRole}, m_ignoreAccents);
}

void SmartFilterModel::newGeneration()
{
    // The rows' earlier answers say nothing about the new ones.
    m_relation = SearchQuery::Unrelated;
    ++m_generation;
}

void SmartFilterModel::searchAgain()
{
    // A new text ranks the rows anew: the kept rows must be sorted again, not only filtered.
    if (m_sortByRelevance) {
        invalidate();
        return;
    }
    invalidateFilter();
}

void SmartFilterModel::updateCount()
{
    // Without receivers the rows stay unmapped until someone asks for them, as without count.
    if (!isSignalConnected(QMetaMethod::fromSignal(&SmartFilterModel::countChanged))) {
        m_count = -1;
        return;
    }
    const int rows = rowCount();
    if (rows == m_count) {
        return;
    }
    m_count = rows;
    Q_EMIT countChanged();
}

void SmartFilterModel::lookUpRoles() const
{
    const int display = m_displayRole;
    const int description = m_descriptionRole;
    const int keywords = m_keywordsRole;
    m_rolesStale = false;
    const QHash<int, QByteArray> names = sourceModel()->roleNames();
    for (auto it = names.cbegin(), end = names.cend(); it != end; ++it) {
        const QByteArray &name = it.value();
        if (name == "display") {
            m_displayRole = it.key();
        } else if (name == "description") {
            m_descriptionRole = it.key();
        } else if (name == "keywords") {
            m_keywordsRole = it.key();
        }
    }
    if (display != m_displayRole || description != m_descriptionRole || keywords != m_keywordsRole) {
        resetFolding();
    }
}

bool SmartFilterModel::contains(const QVariant &value) const
{
    return value.toString().contains(m_filterText, Qt::CaseInsensitive);
}

bool SmartFilterModel::filterAcceptsRow(int source_row, const QModelIndex &source_parent) const
{
    if (m_filterText.isEmpty()) {
        return true;
    }
    const QAbstractItemModel *model = sourceModel();
    if (!model) {
        return true;
    }

    // Resolved once "display" is found; a model without it is asked again for every row.
    if (m_displayRole == -1 || m_rolesStale) {
        lookUpRoles();
    }
    // Without an option a case-insensitive search is a search of the case-folded text in the
    // case-folded values, which are kept per row. Rows under a parent would be folded on every
    // use, a text with a lone surrogate is compared by QString in its own way, and one with a
    // NUL character could span two values.
    if (!isFolding() && (source_parent.isValid() || !m_foldable)) {
        return acceptsAsIs(*model, model->index(source_row, 0, source_parent));
    }
    return acceptsFolded(m_folded.row(*model, source_row, source_parent));
}

bool SmartFilterModel::acceptsAsIs(const QAbstractItemModel &model, const QModelIndex &index) const
{
    if (m_displayRole != -1 && contains(model.data(index, m_displayRole))) {
        return true;
    }
    if (m_descriptionRole != -1 && contains(model.data(index, m_descriptionRole))) {
        return true;
    }
    if (m_keywordsRole == -1) {
        return false;
    }

    const QStringList keywords = model.data(index, m_keywordsRole).toStringList();
    if (keywords.isEmpty()) {
        // Not a list (a number, say): its text form is searched whole.
        return contains(model.data(index, m_keywordsRole));
    }
    for (const QString &keyword : keywords) {
        if (keyword.contains(m_filterText, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

bool SmartFilterModel::acceptsFolded(FoldedRow &folded) const
{
    // Nothing left to search for once folded and split (only spaces or marks typed); a NUL
    // character keeps a row's values apart and is in no value.
    if (m_query.isEmpty()) {
        return true;
    }
    if (m_query.hasSeparator()) {
        return false;
    }
    if (folded.rankGeneration == m_generation) {
        return folded.rank >= 0;
    }
    // The answer to the text before decides many: a row without it cannot hold a text that
    // holds it, and, unranked, where it was found first (or a place before) is where one more
    // letter is looked for.
    int from = 0;
    if (folded.rankGeneration == m_previousGeneration) {
        if (m_relation.testFlag(SearchQuery::Narrower) && folded.rank < 0) {
            folded.rankGeneration = m_generation;
            return false;
        }
        if (!m_sortByRelevance && folded.rank >= 0) {
            if (m_relation.testFlag(SearchQuery::Extends)) {
                from = folded.rank;
            } else if (m_relation.testFlag(SearchQuery::Wider)) {
                // Found, somewhere from the start on.
                folded.rank = 0;
                folded.rankGeneration = m_generation;
                return true;
            }
        }
    }
    if (m_sortByRelevance) {
        folded.rank = m_query.rank(folded);
    } else if (m_query.isOneWord()) {
        folded.rank = m_query.findBound(folded, from);
    } else {
        folded.rank = m_query.matches(folded) ? 0 : -1;
    }
    folded.rankGeneration = m_generation;
    return folded.rank >= 0;
}

int SmartFilterModel::rankOf(const QModelIndex &sourceIndex) const
{
    FoldedRow &folded = m_folded.row(*sourceModel(), sourceIndex.row(), sourceIndex.parent());
    if (folded.rankGeneration != m_generation) {
        folded.rank = m_query.rank(folded);
        folded.rankGeneration = m_generation;
    }
    return folded.rank;
}

bool SmartFilterModel::lessThan(const QModelIndex &source_left, const QModelIndex &source_right) const
{
    if (!m_sortByRelevance) {
        return QSortFilterProxyModel::lessThan(source_left, source_right);
    }
    if (!m_filterText.isEmpty() && !m_query.isEmpty() && sourceModel()) {
        const int left = rankOf(source_left);
        const int right = rankOf(source_right);
        if (left != right) {
            return left < right;
        }
    }
    // Ties keep the source order.
    return source_left.row() < source_right.row();
}
