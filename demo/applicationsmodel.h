// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <KService>

#include <QAbstractListModel>

/**
 * The installed applications that menus show, as KService knows them, sorted by name.
 *
 * The role names are those SmartFilterModel searches: "display" (the name), "description"
 * (the generic name, else the comment) and "keywords", plus "decoration" (the icon name).
 */
class ApplicationsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        DescriptionRole = Qt::UserRole + 1,
        KeywordsRole,
    };

    explicit ApplicationsModel(QObject *parent = nullptr);
    ~ApplicationsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /**
     * Starts the application in @p row of this model. Returns false when there is no such row;
     * a start that fails later is told by launchFailed().
     */
    Q_INVOKABLE bool launch(int row);

Q_SIGNALS:
    /// The application @p name could not be started; @p errorString says why, as KIO tells it.
    void launchFailed(const QString &name, const QString &errorString);

private:
    KService::List m_services;
};
