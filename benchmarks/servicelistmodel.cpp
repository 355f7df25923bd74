// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "servicelistmodel.h"

#include <QDir>
#include <QFile>

// Turns in-memory applications into KService objects by writing one desktop file for each and
// parsing it back, then serves list rows from those objects. The constructor does all the disk
// work and fills the service list once; no method changes the list later, so the model has no
// changes to signal. data() asks the service again on each call and keeps no copy, so the cost of
// those reads falls on whatever view or filter uses the model.
ServiceListModel::ServiceListModel(const QVector<ApplicationListModel::Application> &applications, const QString &folder, QObject *parent)
    : QAbstractListModel(parent)
{
    m_services.reserve(applications.size());
    for (int index = 0; index < applications.size(); ++index) {
        const ApplicationListModel::Application &application = applications.at(index);
        const QString path = QDir(folder).filePath(QStringLiteral("application-%1.desktop").arg(index));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            // An application whose file can't be opened gets no row and the later ones move up: if
            // index 1 fails, application 2 becomes row 1.
            continue;
        }
        QByteArray keywords;
        for (const QString &keyword : application.keywords) {
            keywords += keyword.toUtf8() + ';';
        }
        file.write("[Desktop Entry]\nType=Application\nExec=true\nName=" + application.name.toUtf8() + "\nComment=" + application.comment.toUtf8()
                   + "\nKeywords=" + keywords + '\n');
        // Closing flushes the buffered text, which KService must find complete when it parses the
        // path.
        file.close();
        m_services.append(KService::Ptr(new KService(path)));
    }
}

ServiceListModel::~ServiceListModel() = default;

int ServiceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_services.size();
}

QString ServiceListModel::description(const KService &service)
{
    return service.genericName().isEmpty() ? service.comment() : service.genericName();
}

QVariant ServiceListModel::data(const QModelIndex &index, int role) const
{
    // Keeps at() below in range: a row outside the list, or an index from another model, yields an
    // empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return QVariant();
    }
    const KService::Ptr &service = m_services.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return service->name();
    case ApplicationListModel::DescriptionRole:
        return description(*service);
    case ApplicationListModel::KeywordsRole:
        return service->keywords();
    case ApplicationListModel::SearchTextRole:
        // Read from the service as the other roles are.
        return ApplicationListModel::searchText(service->name(), description(*service), service->keywords());
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ServiceListModel::roleNames() const
{
    return {
        {Qt::DisplayRole, QByteArrayLiteral("display")},
        {ApplicationListModel::DescriptionRole, QByteArrayLiteral("description")},
        {ApplicationListModel::KeywordsRole, QByteArrayLiteral("keywords")},
        {ApplicationListModel::SearchTextRole, QByteArrayLiteral("searchText")},
    };
}
