// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationsmodel.h"

#include <KApplicationTrader>
#include <KIO/ApplicationLauncherJob>
#include <KIO/JobUiDelegateFactory>

#include <algorithm>

// Lists the applications that are not marked as hidden and starts one on request. The constructor
// queries and sorts them once, and no method changes the list afterwards, so a row keeps meaning
// the same application for the model's lifetime. data() and launch() both index that list
// directly, so a row taken from a proxy must be mapped back before launch().
ApplicationsModel::ApplicationsModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_services(KApplicationTrader::query([](const KService::Ptr &service) {
        return !service->noDisplay();
    }))
{
    std::sort(m_services.begin(), m_services.end(), [](const KService::Ptr &a, const KService::Ptr &b) {
        const int byName = QString::localeAwareCompare(a->name(), b->name());
        // Equal names fall back to the storage id, because std::sort does not keep the order of
        // equal entries.
        return byName != 0 ? byName < 0 : a->storageId() < b->storageId();
    });
}

ApplicationsModel::~ApplicationsModel() = default;

int ApplicationsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_services.size();
}

QVariant ApplicationsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const KService::Ptr &service = m_services.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return service->name();
    case Qt::DecorationRole:
        return service->icon();
    case DescriptionRole:
        return service->genericName().isEmpty() ? service->comment() : service->genericName();
    case KeywordsRole:
        return service->keywords();
    }
    return {};
}

QHash<int, QByteArray> ApplicationsModel::roleNames() const
{
    return {
        {Qt::DisplayRole, QByteArrayLiteral("display")},
        {Qt::DecorationRole, QByteArrayLiteral("decoration")},
        {DescriptionRole, QByteArrayLiteral("description")},
        {KeywordsRole, QByteArrayLiteral("keywords")},
    };
}

bool ApplicationsModel::launch(int row)
{
    if (row < 0 || row >= m_services.size()) {
        return false;
    }
    const KService::Ptr service = m_services.at(row);
    auto *job = new KIO::ApplicationLauncherJob(service);
    // Errors are told through launchFailed() for the window to show, not in a box of KIO's.
    job->setUiDelegate(KIO::createDefaultJobUiDelegate(KJobUiDelegate::AutoWarningHandlingEnabled, nullptr));
    // The result arrives after launch() has returned, so the name is captured by value. With this
    // as context, the connection ends when the model is destroyed.
    connect(job, &KJob::result, this, [this, name = service->name()](KJob *finished) {
        if (finished->error() != 0) {
            Q_EMIT launchFailed(name, finished->errorString());
        }
    });
    job->start();
    return true;
}
