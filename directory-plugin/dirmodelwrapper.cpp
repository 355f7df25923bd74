// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "dirmodelwrapper.h"

#include "entryidentity.h"
#include "fileactions.h"
#include "identitylister.h"
#include "openwithservices.h"
#include "sourcechain.h"
#include "thumbnailsource.h"

#include <KDirLister>
#include <KDirModel>
#include <KFileItem>
#include <KIO/FileUndoManager>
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
    case DirModelWrapper::PathRole: {
        if (!item.url().isLocalFile()) {
            return QString();
        }
        // A name that is not valid UTF-8 reads with U+FFFD: its path may name another file.
        const QString path = item.url().toLocalFile();
        return EntryIdentity::namesEntry(item, path) ? path : QString();
    }
    }
    return QVariant();
}

// KIO's texts for undo carry a shortcut marker ("Und&o: Trash"), which QML would show.
QString withoutAcceleratorMarker(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            plain.append(c);
            continue;
        }
        // "&&" is a plain "&"; a translation's "(&X)" after the text goes whole.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            plain.append(c);
            ++i;
        } else if (plain.endsWith(QLatin1Char('(')) && i + 2 < text.size() && text.at(i + 2) == QLatin1Char(')')) {
            plain.chop(1);
            i += 2;
        }
    }
    return plain.trimmed();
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
    , m_heldRows([this] {
        refilterRows();
    })
    , m_thumbnails(new ThumbnailSource(this))
{
    // Its listings carry each entry's inode, which an action compares before it starts.
    m_dirModel->setDirLister(new IdentityLister(m_dirModel));
    m_actions = new ActionRunner(m_dirModel, this);
    m_services = new OpenWithServices(this);
    connect(m_actions, &ActionRunner::actionFinished, this, &DirModelWrapper::actionFinished);
    KIO::FileUndoManager *undoManager = KIO::FileUndoManager::self();
    connect(undoManager, &KIO::FileUndoManager::undoAvailable, this, &DirModelWrapper::updateUndo);
    connect(undoManager, &KIO::FileUndoManager::undoTextChanged, this, &DirModelWrapper::updateUndo);
    m_canUndo = undoManager->isUndoAvailable();
    m_undoText = withoutAcceleratorMarker(undoManager->undoText());
    connect(this, &DirModelWrapper::urlChanged, this, &DirModelWrapper::updateParentUrl);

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
    // A sorted listing's rows have their keys read as they arrive, while the lister waits for
    // the next batch, rather than all at once when the held rows go in place at the end.
    connect(m_dirModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (m_heldRows.isHolding() && !parent.isValid()) {
            m_comparator.readKeys(first, last);
        }
    });
    // A failed preview empties the row's thumbnail, so that QML shows the icon.
    connect(m_thumbnails, &ThumbnailSource::thumbnailChanged, this, [this](const QUrl &url) {
        const int row = indexOf(url);
        if (row >= 0) {
            const QModelIndex changed = index(row, 0);
            Q_EMIT dataChanged(changed, changed, {ThumbnailRole});
        }
    });
    m_heldRows.follow(m_dirModel, this);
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
    // The lister has dropped the previous folder's rows; any it kept are shown.
    m_heldRows.release();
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
    case PathRole:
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
    case ActionListRole: {
        const ActionRunner::Settings settings = actionSettings();
        const QVector<OpenWithService> services = m_openWithActions ? m_services->servicesFor(item.mimetype()) : QVector<OpenWithService>();
        return FileActions::actionList(item, m_places.placeOf(item), services, settings.list);
    }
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
    updateHeldRows();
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
    names.insert(PathRole, QByteArrayLiteral("path"));
    names.insert(ThumbnailRole, QByteArrayLiteral("thumbnail"));
    return names;
}

bool DirModelWrapper::trigger(int row, const QString &actionId, const QVariant &actionArgument)
{
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    const QModelIndex rowIndex = index(row, 0);
    const QUrl rowUrl = data(rowIndex, UrlRole).toUrl();
    if (!rowUrl.isValid()) {
        return false;
    }

    return m_actions->trigger(itemForSourceIndex(mapToSource(rowIndex)), rowUrl, actionId, actionArgument, actionSettings());
}

QVariantMap DirModelWrapper::get(int row) const
{
    static constexpr int roles[] =
        {Qt::DisplayRole, Qt::DecorationRole, UrlRole, MimeTypeRole, IsDirRole, ActionListRole, SizeRole, ModifiedRole, IsHiddenRole, IsLinkRole, PathRole, ThumbnailRole};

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
    if (m_heldRows.holds(sourceRow, sourceParent) && sourceModel() == m_dirModel) {
        return false;
    }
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
        updateHeldRows();
        return;
    }
    m_comparator.setKey(comparatorKey(m_sortField));
    m_comparator.setDirsFirst(m_showDirsFirst);
    rankRows();
    const Qt::SortOrder order = m_sortReversed ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (sortColumn() == 0 && sortOrder() == order) {
        // Same column and order: the comparison changed under the proxy.
        invalidate();
    } else {
        sort(0, order);
    }
    // Rows held back go in place in the new order, among the rows just sorted.
    m_heldRows.stop();
    updateHeldRows();
}

void DirModelWrapper::updateHeldRows()
{
    // Only a sorted listing arriving in the directory model's batches is held back.
    if (m_sortField != Unsorted && m_status == Loading && sourceModel() == m_dirModel) {
        m_heldRows.start();
    } else {
        m_heldRows.stop();
    }
}

void DirModelWrapper::rankRows()
{
    if (m_sortField != Unsorted && sourceModel() == m_dirModel) {
        m_comparator.rankRows();
    }
}

void DirModelWrapper::refilterRows()
{
    // The held rows are most of a fast listing's: the proxy sorts them in by their ranks.
    rankRows();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    invalidateRowsFilter();
#else
    invalidateFilter();
#endif
}

void DirModelWrapper::setStatus(Status status, const QString &errorString)
{
    // A listing that ends, whichever way, shows the rows it held back while it still says Loading.
    if (status != Loading) {
        m_heldRows.stop();
    }
    const bool statusChanged = status != m_status;
    const bool errorChanged = errorString != m_errorString;
    m_status = status;
    m_errorString = errorString;
    updateHeldRows();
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

bool DirModelWrapper::openWithActions() const
{
    return m_openWithActions;
}

void DirModelWrapper::setOpenWithActions(bool enabled)
{
    if (enabled == m_openWithActions) {
        return;
    }
    m_openWithActions = enabled;
    actionListsChanged();
    Q_EMIT openWithActionsChanged();
}

bool DirModelWrapper::permanentDeleteAction() const
{
    return m_permanentDeleteAction;
}

void DirModelWrapper::setPermanentDeleteAction(bool enabled)
{
    if (enabled == m_permanentDeleteAction) {
        return;
    }
    m_permanentDeleteAction = enabled;
    actionListsChanged();
    Q_EMIT permanentDeleteActionChanged();
}

bool DirModelWrapper::canUndo() const
{
    return m_canUndo;
}

QString DirModelWrapper::undoText() const
{
    return m_undoText;
}

QUrl DirModelWrapper::parentUrl() const
{
    return m_parentUrl;
}

bool DirModelWrapper::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 || value.userType() != QMetaType::QString) {
        return QSortFilterProxyModel::setData(index, value, role);
    }
    const KFileItem item = itemForSourceIndex(mapToSource(index));
    if (item.isNull()) {
        return QSortFilterProxyModel::setData(index, value, role);
    }
    return m_actions->rename(item, value.toString(), actionSettings());
}

bool DirModelWrapper::undo()
{
    return m_actions->undo(actionSettings());
}

ActionRunner::Settings DirModelWrapper::actionSettings() const
{
    ActionRunner::Settings settings;
    settings.showErrorDialogs = m_showErrorDialogs;
    settings.list.openWith = m_openWithActions;
    settings.list.permanentDelete = m_permanentDeleteAction;
    return settings;
}

void DirModelWrapper::actionListsChanged()
{
    const int rows = rowCount();
    if (rows > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, 0), {ActionListRole});
    }
}

void DirModelWrapper::updateUndo()
{
    const KIO::FileUndoManager *undoManager = KIO::FileUndoManager::self();
    const bool canUndo = undoManager->isUndoAvailable();
    const QString text = withoutAcceleratorMarker(undoManager->undoText());
    const bool canUndoDiffers = canUndo != m_canUndo;
    const bool textDiffers = text != m_undoText;
    m_canUndo = canUndo;
    m_undoText = text;
    if (canUndoDiffers) {
        Q_EMIT canUndoChanged();
    }
    if (textDiffers) {
        Q_EMIT undoTextChanged();
    }
}

void DirModelWrapper::updateParentUrl()
{
    // The listed folder's links may have changed: its rows' places are judged anew.
    m_places.clear();
    QUrl parent = KIO::upUrl(m_url);
    if (!parent.isValid() || parent.adjusted(QUrl::StripTrailingSlash) == m_url.adjusted(QUrl::StripTrailingSlash)) {
        parent = QUrl();
    }
    if (parent == m_parentUrl) {
        return;
    }
    m_parentUrl = parent;
    Q_EMIT parentUrlChanged();
}
