// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "applicationlistmodel.h"

#include <KService>

/**
 * A list of applications whose values come from KService objects on every data() call, as a
 * launcher's model over KService gives them (the demo's ApplicationsModel): roles "display"
 * (the name), "description" (the generic name, else the comment), "keywords", and "searchText"
 * (the three in one text).
 */
class ServiceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    /**
     * Writes each of @p applications as a .desktop file into @p folder and reads it back as
     * a KService; the generic name is left out, so the description is the comment, as in
     * ApplicationListModel.
     */
    ServiceListModel(const QVector<ApplicationListModel::Application> &applications, const QString &folder, QObject *parent = nullptr);
    ~ServiceListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    static QString description(const KService &service);

    KService::List m_services;
};
