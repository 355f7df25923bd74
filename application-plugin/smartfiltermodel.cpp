// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "smartfiltermodel.h"

SmartFilterModel::SmartFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);

    // Another model numbers its roles its own way: look them up again on the next row filtered.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
        m_displayRole = -1;
        m_descriptionRole = -1;
        m_keywordsRole = -1;
    });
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
    invalidateFilter();
    Q_EMIT filterTextChanged();
}

int SmartFilterModel::mapRowToSource(int proxyRow)
{
    return mapToSource(index(proxyRow, 0)).row();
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
    if (m_displayRole == -1) {
        const QHash<int, QByteArray> names = model->roleNames();
        for (auto it = names.cbegin(), end = names.cend(); it != end; ++it) {
            // Whole names: one with a zero byte inside is another name.
            const QByteArray &name = it.value();
            if (name == "display") {
                m_displayRole = it.key();
            } else if (name == "description") {
                m_descriptionRole = it.key();
            } else if (name == "keywords") {
                m_keywordsRole = it.key();
            }
        }
    }

    const QModelIndex index = model->index(source_row, 0, source_parent);
    if (m_displayRole != -1 && contains(model->data(index, m_displayRole))) {
        return true;
    }
    if (m_descriptionRole != -1 && contains(model->data(index, m_descriptionRole))) {
        return true;
    }
    if (m_keywordsRole == -1) {
        return false;
    }

    const QStringList keywords = model->data(index, m_keywordsRole).toStringList();
    if (keywords.isEmpty()) {
        // Not a list (a number, say): its text form is searched whole.
        return contains(model->data(index, m_keywordsRole));
    }
    for (const QString &keyword : keywords) {
        if (keyword.contains(m_filterText, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}
