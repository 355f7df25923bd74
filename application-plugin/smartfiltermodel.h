// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QSortFilterProxyModel>

/**
 * Narrows a source model to the rows whose "display", "description" or "keywords" value
 * contains filterText, ignoring case.
 *
 * The three roles are found by name in the source model's role names, so any model that
 * exposes roles under these names can be filtered. An empty filterText lets every row through.
 */
class SmartFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)

public:
    explicit SmartFilterModel(QObject *parent = nullptr);
    ~SmartFilterModel() override;

    QString filterText() const;
    void setFilterText(const QString &text);

    /**
     * Returns the source row behind the top-level row @p proxyRow, or -1 when there is none.
     */
    Q_INVOKABLE int mapRowToSource(int proxyRow);

Q_SIGNALS:
    void filterTextChanged();

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;

private:
    bool contains(const QVariant &value) const;

    QString m_filterText;
    // Role numbers are looked up by name on first use and kept until the source model is
    // replaced; -1 means not found.
    mutable int m_displayRole = -1;
    mutable int m_descriptionRole = -1;
    mutable int m_keywordsRole = -1;
};
