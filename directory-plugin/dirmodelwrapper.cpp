// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "dirmodelwrapper.h"

#include "fileactions.h"

#include <KDirLister>
#include <KDirModel>
#include <KFileItem>

DirModelWrapper::DirModelWrapper(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_dirModel(new KDirModel(this))
{
    m_dirModel->dirLister()->setDirOnlyMode(false);
    if (!FileActions::canShowWidgets()) {
        m_dirModel->dirLister()->setAutoErrorHandlingEnabled(false);
    }
    setSourceModel(m_dirModel);
}

DirModelWrapper::~DirModelWrapper() = default;

QUrl DirModelWrapper::url() const
{
    return m_url;
}

void DirModelWrapper::setUrl(const QUrl &url)
{
    if (url == m_url) {
        return;
    }
    m_url = url;
    m_dirModel->dirLister()->openUrl(url, KDirLister::NoFlags);
    Q_EMIT urlChanged();
}

QVariant DirModelWrapper::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }

    switch (role) {
    case Qt::DecorationRole:
    case UrlRole:
    case MimeTypeRole:
    case IsDirRole:
    case ActionListRole:
        break;
    default:
        return QSortFilterProxyModel::data(index, role);
    }

    // QML can replace the inherited sourceModel; only the directory model's own indexes name an entry.
    const QModelIndex sourceIndex = mapToSource(index);
    const KFileItem item = sourceIndex.model() == m_dirModel ? m_dirModel->itemForIndex(sourceIndex) : KFileItem();
    if (item.isNull()) {
        return role == ActionListRole ? QVariant(QVariantList()) : QSortFilterProxyModel::data(index, role);
    }

    switch (role) {
    case Qt::DecorationRole:
        return item.iconName();
    case UrlRole:
        return item.url();
    case MimeTypeRole:
        return item.mimetype();
    case IsDirRole:
        return item.isDir();
    default:
        return FileActions::actionList(item);
    }
}

QHash<int, QByteArray> DirModelWrapper::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(Qt::DisplayRole, QByteArrayLiteral("display"));
    names.insert(Qt::DecorationRole, QByteArrayLiteral("decoration"));
    names.insert(UrlRole, QByteArrayLiteral("url"));
    names.insert(MimeTypeRole, QByteArrayLiteral("mimeType"));
    names.insert(IsDirRole, QByteArrayLiteral("isDir"));
    names.insert(ActionListRole, QByteArrayLiteral("actionList"));
    return names;
}

bool DirModelWrapper::trigger(int row, const QString &actionId, const QVariant &actionArgument)
{
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    const QUrl rowUrl = data(index(row, 0), UrlRole).toUrl();
    if (!rowUrl.isValid()) {
        return false;
    }

    return FileActions::trigger(rowUrl, actionId, actionArgument);
}
