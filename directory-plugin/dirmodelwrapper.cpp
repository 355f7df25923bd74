// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "dirmodelwrapper.h"

#include "fileactions.h"
#include "sourcechain.h"
#include "thumbnailsource.h"

#include <KDirLister>
#include <KDirModel>
#include <KFileItem>
#include <KIO/Global>
#include <KIO/Job>

namespace
{
// Values of entries for the roles a details view needs.
QVariant entryDetail(const KFileItem &item, int role)
{
    switch (role) {
    case DirModelWrapper::SizeRole:
        // Bytes; 0 when KIO does not know the size.
        return qint64(item.size());
    case DirModelWrapper::ModifiedRole:
        return item.time(KFileItem::ModificationTime);
    case DirModelWrapper::IsHiddenRole:
        return item.isHidden();
    case DirModelWrapper::IsLinkRole:
        return item.isLink();
    }
    return QVariant();
}

EntryComparator::Key comparatorKey(DirModelWrapper::SortField field)
{
    switch (field) {
    case DirModelWrapper::Time:
        return EntryComparator::Key::Time;
    case DirModelWrapper::Size:
        return EntryComparator::Key::Size;
    case DirModelWrapper::Type:
        return EntryComparator::Key::Type;
    default:
        return EntryComparator::Key::Name;
    }
}
}

DirModelWrapper::DirModelWrapper(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_dirModel(new KDirModel(this))
    , m_thumbnails(new ThumbnailSource(this))
{
    KDirLister *lister = m_dirModel->dirLister();
    lister->setDirOnlyMode(false);
    updateErrorHandling();
    connect(lister, &KCoreDirLister::jobError, this, &DirModelWrapper::listingFailed);
    connect(lister, qOverload<>(&KCoreDirLister::canceled), this, &DirModelWrapper::listingCanceled);
    connect(lister, qOverload<>(&KCoreDirLister::completed), this, &DirModelWrapper::listingCompleted);
    connect(lister, &KCoreDirLister::itemsDeleted, this, &DirModelWrapper::itemsDeleted);
    connect(this, &QAbstractItemModel::rowsInserted, this, &DirModelWrapper::updateCount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &DirModelWrapper::updateCount);
    connect(this, &QAbstractItemModel::modelReset, this, &DirModelWrapper::updateCount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &DirModelWrapper::updateCount);
    // Before the proxy connects: a new or changed row's keys are read when the proxy sorts it in.
    m_comparator.follow(m_dirModel, this);
    // A failed preview empties the row's thumbnail, so that QML shows the icon.
    connect(m_thumbnails, &ThumbnailSource::thumbnailChanged, this, [this](const QUrl &url) {
        const int row = indexOf(url);
        if (row >= 0) {
            const QModelIndex changed = index(row, 0);
            Q_EMIT dataChanged(changed, changed, {ThumbnailRole});
        }
    });
    setSourceModel(m_dirModel);
}

DirModelWrapper::~DirModelWrapper()
{
    // The comparator, a member, is gone before the directory model, a child.
    disconnect(m_dirModel, nullptr, this, nullptr);
}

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
    m_comparator.clearSortKeys();
    m_thumbnails->reloadSettings();
    // The lister drops the previous listing silently; what it reports from here on is about this URL.
    m_dirModel->dirLister()->openUrl(url, KDirLister::NoFlags);
    setStatus(url.isEmpty() ? Null : Loading, QString());
    Q_EMIT urlChanged();
}

int DirModelWrapper::count() const
{
    return m_count;
}

DirModelWrapper::Status DirModelWrapper::status() const
{
    return m_status;
}

QString DirModelWrapper::errorString() const
{
    return m_errorString;
}

bool DirModelWrapper::showErrorDialogs() const
{
    return m_showErrorDialogs;
}

void DirModelWrapper::setShowErrorDialogs(bool show)
{
    if (show == m_showErrorDialogs) {
        return;
    }
    m_showErrorDialogs = show;
    updateErrorHandling();
    Q_EMIT showErrorDialogsChanged();
}

DirModelWrapper::SortField DirModelWrapper::sortField() const
{
    return m_sortField;
}

void DirModelWrapper::setSortField(SortField field)
{
    // QML hands any number to an enum property: one that names no field keeps the field.
    if (field == m_sortField || field < Unsorted || field > Type) {
        return;
    }
    m_sortField = field;
    applySorting();
    Q_EMIT sortFieldChanged();
}

bool DirModelWrapper::sortReversed() const
{
    return m_sortReversed;
}

void DirModelWrapper::setSortReversed(bool reversed)
{
    if (reversed == m_sortReversed) {
        return;
    }
    m_sortReversed = reversed;
    applySorting();
    Q_EMIT sortReversedChanged();
}

bool DirModelWrapper::showDirsFirst() const
{
    return m_showDirsFirst;
}

void DirModelWrapper::setShowDirsFirst(bool first)
{
    if (first == m_showDirsFirst) {
        return;
    }
    m_showDirsFirst = first;
    applySorting();
    Q_EMIT showDirsFirstChanged();
}

bool DirModelWrapper::showHidden() const
{
    return m_showHidden;
}

void DirModelWrapper::setShowHidden(bool show)
{
    if (show == m_showHidden) {
        return;
    }
    m_showHidden = show;
    // The lister keeps hidden entries out of the directory model; it shows them from its cache.
    KDirLister *lister = m_dirModel->dirLister();
    lister->setShowHiddenFiles(show);
    lister->emitChanges();
    Q_EMIT showHiddenChanged();
}

QStringList DirModelWrapper::nameFilters() const
{
    return m_nameFilters;
}

void DirModelWrapper::setNameFilters(const QStringList &filters)
{
    if (filters == m_nameFilters) {
        return;
    }
    m_nameFilters = filters;
    // Read once here; a pattern that cannot be read stays in the list and matches nothing.
    m_nameFilter.setPatterns(filters);
    invalidateFilter();
    Q_EMIT nameFiltersChanged();
}

bool DirModelWrapper::showDirs() const
{
    return m_showDirs;
}

void DirModelWrapper::setShowDirs(bool show)
{
    if (show == m_showDirs) {
        return;
    }
    m_showDirs = show;
    invalidateFilter();
    Q_EMIT showDirsChanged();
}

bool DirModelWrapper::showFiles() const
{
    return m_showFiles;
}

void DirModelWrapper::setShowFiles(bool show)
{
    if (show == m_showFiles) {
        return;
    }
    m_showFiles = show;
    invalidateFilter();
    Q_EMIT showFilesChanged();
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
    case SizeRole:
    case ModifiedRole:
    case IsHiddenRole:
    case IsLinkRole:
    case ThumbnailRole:
        break;
    default:
        return QSortFilterProxyModel::data(index, role);
    }

    // QML can replace the inherited sourceModel; only the directory model's own indexes name an entry.
    const KFileItem item = itemForSourceIndex(mapToSource(index));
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
    case ActionListRole:
        return FileActions::actionList(item);
    case ThumbnailRole:
        return m_thumbnails->thumbnail(item);
    default:
        return entryDetail(item, role);
    }
}

void DirModelWrapper::setSourceModel(QAbstractItemModel *sourceModel)
{
    // QML can set the inherited sourceModel to anything, this model included; a source that
    // leads back here would send every call round in a circle until the stack overflows.
    if (reachesModel(sourceModel, this)) {
        return;
    }
    QSortFilterProxyModel::setSourceModel(sourceModel);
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
    names.insert(SizeRole, QByteArrayLiteral("size"));
    names.insert(ModifiedRole, QByteArrayLiteral("modified"));
    names.insert(IsHiddenRole, QByteArrayLiteral("isHidden"));
    names.insert(IsLinkRole, QByteArrayLiteral("isLink"));
    names.insert(ThumbnailRole, QByteArrayLiteral("thumbnail"));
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

QVariantMap DirModelWrapper::get(int row) const
{
    static constexpr int roles[] =
        {Qt::DisplayRole, Qt::DecorationRole, UrlRole, MimeTypeRole, IsDirRole, ActionListRole, SizeRole, ModifiedRole, IsHiddenRole, IsLinkRole};

    QVariantMap values;
    if (row < 0 || row >= rowCount()) {
        return values;
    }
    const QModelIndex rowIndex = index(row, 0);
    const QHash<int, QByteArray> names = roleNames();
    for (const int role : roles) {
        values.insert(QString::fromLatin1(names.value(role)), data(rowIndex, role));
    }
    return values;
}

int DirModelWrapper::indexOf(const QUrl &url) const
{
    if (url.isEmpty() || sourceModel() != m_dirModel) {
        return -1;
    }
    const QModelIndex sourceIndex = m_dirModel->indexForUrl(url);
    // Only the listed folder's own entries are rows; the folder itself is the root.
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid()) {
        return -1;
    }
    const QModelIndex proxyIndex = mapFromSource(sourceIndex);
    return proxyIndex.isValid() ? proxyIndex.row() : -1;
}

bool DirModelWrapper::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent)) {
        return false;
    }
    if (m_showDirs && m_showFiles && m_nameFilter.isEmpty()) {
        return true;
    }
    const KFileItem item = itemForSourceIndex(sourceModel()->index(sourceRow, 0, sourceParent));
    if (item.isNull()) {
        return true;
    }
    // As in file dialogs, name filters pick files; folders stay to be entered.
    if (item.isDir()) {
        return m_showDirs;
    }
    return m_showFiles && m_nameFilter.matches(item.name());
}

bool DirModelWrapper::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    if (m_sortField == Unsorted) {
        return QSortFilterProxyModel::lessThan(sourceLeft, sourceRight);
    }
    // QML can replace the inherited sourceModel; only the directory model's own rows have keys.
    if (sourceLeft.model() != m_dirModel || sourceRight.model() != m_dirModel) {
        return QSortFilterProxyModel::lessThan(sourceLeft, sourceRight);
    }
    return m_comparator.lessThan(sourceLeft, sourceRight, sortOrder() == Qt::DescendingOrder);
}

KFileItem DirModelWrapper::itemForSourceIndex(const QModelIndex &sourceIndex) const
{
    // QML can replace the inherited sourceModel; only the directory model's own indexes name an entry.
    return sourceIndex.model() == m_dirModel ? m_dirModel->itemForIndex(sourceIndex) : KFileItem();
}

void DirModelWrapper::updateCount()
{
    const int rows = rowCount();
    if (rows == m_count) {
        return;
    }
    m_count = rows;
    Q_EMIT countChanged();
}

void DirModelWrapper::updateErrorHandling()
{
    // Without a QApplication the lister's message box would abort the process.
    m_dirModel->dirLister()->setAutoErrorHandlingEnabled(m_showErrorDialogs && FileActions::canShowWidgets());
}

void DirModelWrapper::applySorting()
{
    if (m_sortField == Unsorted) {
        // Back to the lister's order; only a model that was sorted has one to restore.
        if (sortColumn() >= 0) {
            sort(-1);
        }
        return;
    }
    m_comparator.setKey(comparatorKey(m_sortField));
    m_comparator.setDirsFirst(m_showDirsFirst);
    const Qt::SortOrder order = m_sortReversed ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (sortColumn() == 0 && sortOrder() == order) {
        // Same column and order: the comparison changed under the proxy.
        invalidate();
        return;
    }
    sort(0, order);
}

void DirModelWrapper::setStatus(Status status, const QString &errorString)
{
    const bool statusChanged = status != m_status;
    const bool errorChanged = errorString != m_errorString;
    m_status = status;
    m_errorString = errorString;
    if (statusChanged) {
        Q_EMIT this->statusChanged();
    }
    if (errorChanged) {
        Q_EMIT errorStringChanged();
    }
}

void DirModelWrapper::listingFailed(KIO::Job *job)
{
    if (m_url.isEmpty() || !job) {
        return;
    }
    setStatus(Error, job->errorString());
}

void DirModelWrapper::listingCanceled()
{
    if (m_url.isEmpty() || m_status == Error) {
        return;
    }
    // Stopped without a job error: the listing is not complete.
    setStatus(Error, QObject::tr("The listing of %1 was canceled.").arg(m_url.toDisplayString(QUrl::PreferLocalFile)));
}

void DirModelWrapper::itemsDeleted(const KFileItemList &items)
{
    if (m_url.isEmpty() || m_status == Error) {
        return;
    }
    // The lister reports the listed folder's own deletion (or its move elsewhere) as the
    // deletion of its root item, then clears the rows and stops watching: the folder is gone,
    // which is not an empty folder.
    const QUrl listed = m_dirModel->dirLister()->url().adjusted(QUrl::StripTrailingSlash);
    for (const KFileItem &item : items) {
        if (item.url().adjusted(QUrl::StripTrailingSlash) == listed) {
            setStatus(Error, KIO::buildErrorString(KIO::ERR_DOES_NOT_EXIST, m_url.toDisplayString(QUrl::PreferLocalFile | QUrl::StripTrailingSlash)));
            return;
        }
    }
}

void DirModelWrapper::listingCompleted()
{
    if (m_url.isEmpty()) {
        return;
    }
    setStatus(Ready, QString());
}
