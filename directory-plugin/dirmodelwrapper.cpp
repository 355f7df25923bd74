// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "dirmodelwrapper.h"

#include <KDirLister>
#include <KDirModel>
#include <KFileItem>
#include <KIO/CopyJob>
#include <KIO/JobUiDelegateFactory>
#include <KIO/OpenUrlJob>
#include <KPropertiesDialog>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

namespace
{
// KIO reports errors in widgets (message boxes, the open-with dialog); creating a widget in a
// host without QApplication, such as a plain QGuiApplication QML host, aborts the process.
bool canShowWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

QVariantMap actionEntry(const QString &text, const QString &icon, const QString &actionId, const QVariantMap &argument)
{
    // Inserted at the end in ascending key order, the map places each key without comparing.
    QVariantMap entry;
    if (!argument.isEmpty()) {
        entry.insert(entry.constEnd(), QStringLiteral("actionArgument"), argument);
    }
    entry.insert(entry.constEnd(), QStringLiteral("actionId"), actionId);
    if (!icon.isEmpty()) {
        entry.insert(entry.constEnd(), QStringLiteral("icon"), icon);
    }
    entry.insert(entry.constEnd(), QStringLiteral("text"), text);
    return entry;
}

QVariantList actionList(const KFileItem &item)
{
    // Constant: built once, each list shares it.
    static const QVariantMap separator{{QStringLiteral("type"), QStringLiteral("separator")}};

    const bool isDir = item.isDir();
    const QVariantMap argument{{QStringLiteral("url"), item.url()}};

    QVariantList list;
    list.reserve(6);
    list.append(
        actionEntry(QObject::tr("Open"), isDir ? QStringLiteral("folder-open") : QStringLiteral("document-open"), QStringLiteral("_corvanta_open"), argument));
    if (!isDir) {
        list.append(actionEntry(QObject::tr("Open Containing Folder"), QStringLiteral("folder-open"), QStringLiteral("_corvanta_open_containing"), argument));
    }
    list.append(separator);
    list.append(actionEntry(QObject::tr("Copy Location"), QStringLiteral("edit-copy"), QStringLiteral("_corvanta_copy_location"), argument));
    list.append(actionEntry(QObject::tr("Move to Trash"), QStringLiteral("user-trash"), QStringLiteral("_corvanta_trash"), argument));
    list.append(actionEntry(QObject::tr("Properties"), QStringLiteral("document-properties"), QStringLiteral("_corvanta_properties"), argument));
    return list;
}

KJobUiDelegate *newJobUiDelegate()
{
    if (!canShowWidgets()) {
        return nullptr;
    }
    KJobUiDelegate *delegate = KIO::createDefaultJobUiDelegate(KJobUiDelegate::AutoHandlingEnabled, nullptr);
    if (!delegate) {
        return nullptr;
    }
    // KIO 5 (5.103, 5.116) does not take error handling from the delegate's flags, KIO 6 does;
    // without it a failed job would tell the user nothing.
    delegate->setAutoErrorHandlingEnabled(true);
    delegate->setAutoWarningHandlingEnabled(true);
    return delegate;
}

void startOpenJob(const QUrl &url)
{
    // Running executables stays off (the job's default): opening a file never runs it.
    auto *job = new KIO::OpenUrlJob(url);
    job->setUiDelegate(newJobUiDelegate());
    job->start();
}

bool startTrashJob(const QUrl &url)
{
    KIO::Job *job = KIO::trash(url, KIO::DefaultFlags);
    if (!job) {
        return false;
    }
    job->setUiDelegate(newJobUiDelegate());
    job->start();
    return true;
}

void copyLocation(const QUrl &url)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return;
    }
    // The clipboard is readable by every program: a password must not travel with the URL.
    clipboard->setText(url.toString(QUrl::RemovePassword), QClipboard::Clipboard);
}

void showProperties(const QUrl &url)
{
    if (!canShowWidgets()) {
        return;
    }
    KPropertiesDialog::showDialog(url, nullptr, true);
}
}

DirModelWrapper::DirModelWrapper(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_dirModel(new KDirModel(this))
{
    m_dirModel->dirLister()->setDirOnlyMode(false);
    if (!canShowWidgets()) {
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
        return actionList(item);
    }
}

QHash<int, QByteArray> DirModelWrapper::roleNames() const
{
    // Qt 5's base table is the source model's, taken when it was set; Qt 6's base no longer
    // holds it, so it is asked for here on both.
    const QAbstractItemModel *source = sourceModel();
    QHash<int, QByteArray> names = source ? source->roleNames() : QAbstractItemModel::roleNames();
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

    QUrl target = rowUrl;
    if (actionArgument.canConvert<QVariantMap>()) {
        const QVariantMap argument = actionArgument.toMap();
        const auto it = argument.constFind(QStringLiteral("url"));
        if (it != argument.constEnd()) {
            target = it->toUrl();
        }
    }

    if (actionId.isEmpty() || actionId == QLatin1String("_corvanta_open")) {
        startOpenJob(target);
        return true;
    }
    if (actionId == QLatin1String("_corvanta_open_containing")) {
        startOpenJob(target.adjusted(QUrl::RemoveFilename));
        return true;
    }
    if (actionId == QLatin1String("_corvanta_copy_location")) {
        copyLocation(target);
        return false;
    }
    if (actionId == QLatin1String("_corvanta_trash")) {
        return startTrashJob(target);
    }
    if (actionId == QLatin1String("_corvanta_properties")) {
        showProperties(target);
        return false;
    }
    return false;
}
