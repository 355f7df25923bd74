// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationsmodel.h"

#include "applicationactions.h"
#include "applicationlauncher.h"
#include "catalogrefresher.h"

#include <QSet>

#include <algorithm>

namespace
{
QVariantMap categoryEntry(const MenuCategory &category)
{
    // Optional keys are left out rather than stored empty.
    QVariantMap entry;
    if (!category.comment.isEmpty()) {
        entry.insert(QStringLiteral("comment"), category.comment);
    }
    if (!category.icon.isEmpty()) {
        entry.insert(QStringLiteral("icon"), category.icon);
    }
    entry.insert(QStringLiteral("id"), category.id);
    entry.insert(QStringLiteral("name"), category.name);
    return entry;
}

// Where @p entry sorts among @p rows without the row @p skipped.
int sortedPosition(const ApplicationEntryList &rows, int skipped, const ApplicationEntry &entry)
{
    int low = 0;
    int high = rows.size() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const ApplicationEntry &other = *rows.at(middle < skipped ? middle : middle + 1);
        if (other < entry) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}
}

ApplicationsModel::ApplicationsModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_launcher(new ApplicationLauncher(this))
{
    connect(m_launcher, &ApplicationLauncher::finished, this, &ApplicationsModel::launchFinished);
}

ApplicationsModel::~ApplicationsModel() = default;

int ApplicationsModel::count() const
{
    ensureLoaded();
    return m_count;
}

ApplicationsModel::Status ApplicationsModel::status() const
{
    ensureLoaded();
    return m_status;
}

QString ApplicationsModel::category() const
{
    return m_category;
}

void ApplicationsModel::setCategory(const QString &category)
{
    if (category == m_category) {
        return;
    }
    m_category = category;
    if (m_loaded) {
        requestMenu();
        applyRows(shownEntries());
        updateCount();
    }
    Q_EMIT categoryChanged();
}

QVariantList ApplicationsModel::categories() const
{
    ensureLoaded();
    requestMenu();
    QVariantList list;
    const QVector<MenuCategory> &categories = m_catalog.categories();
    list.reserve(categories.size());
    for (const MenuCategory &category : categories) {
        list.append(categoryEntry(category));
    }
    return list;
}

bool ApplicationsModel::showErrorDialogs() const
{
    return m_showErrorDialogs;
}

void ApplicationsModel::setShowErrorDialogs(bool show)
{
    if (show == m_showErrorDialogs) {
        return;
    }
    m_showErrorDialogs = show;
    m_launcher->setShowErrorDialogs(show);
    Q_EMIT showErrorDialogsChanged();
}

int ApplicationsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    ensureLoaded();
    return m_rows.size();
}

QVariant ApplicationsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return QVariant();
    }
    const ApplicationEntry &entry = *m_rows.at(index.row());
    const KService &service = *entry.service;
    switch (role) {
    case Qt::DisplayRole:
        return service.name();
    case Qt::DecorationRole:
        // The icon's name (or path) as the file gives it: QML hands it to the theme.
        return service.icon();
    case DescriptionRole: {
        const QString genericName = service.genericName();
        return genericName.isEmpty() ? service.comment() : genericName;
    }
    case KeywordsRole:
        return service.keywords();
    case StorageIdRole:
        return entry.storageId;
    case GenericNameRole:
        return service.genericName();
    case CommentRole:
        return service.comment();
    case CategoriesRole:
        return service.categories();
    case UrlRole:
        return QUrl::fromLocalFile(service.entryPath());
    case ActionListRole:
        return ApplicationActions::actionList(service);
    case DesktopEntryNameRole:
        return service.desktopEntryName();
    }
    return QVariant();
}

QHash<int, QByteArray> ApplicationsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(Qt::DisplayRole, QByteArrayLiteral("display"));
    names.insert(Qt::DecorationRole, QByteArrayLiteral("decoration"));
    names.insert(DescriptionRole, QByteArrayLiteral("description"));
    names.insert(KeywordsRole, QByteArrayLiteral("keywords"));
    names.insert(StorageIdRole, QByteArrayLiteral("storageId"));
    names.insert(GenericNameRole, QByteArrayLiteral("genericName"));
    names.insert(CommentRole, QByteArrayLiteral("comment"));
    names.insert(CategoriesRole, QByteArrayLiteral("categories"));
    names.insert(UrlRole, QByteArrayLiteral("url"));
    names.insert(ActionListRole, QByteArrayLiteral("actionList"));
    names.insert(DesktopEntryNameRole, QByteArrayLiteral("desktopEntryName"));
    return names;
}

bool ApplicationsModel::trigger(int row, const QString &actionId, const QVariant &actionArgument)
{
    ensureLoaded();
    if (row < 0 || row >= m_rows.size()) {
        return false;
    }
    ApplicationEntryPtr entry = m_rows.at(row);
    QVariantMap argument;
    if (actionArgument.canConvert<QVariantMap>()) {
        argument = actionArgument.toMap();
    }
    // An action list made before the rows changed still names its own application.
    const auto storageId = argument.constFind(QStringLiteral("storageId"));
    if (storageId != argument.constEnd() && storageId->toString() != entry->storageId) {
        const ApplicationEntryList &entries = m_catalog.entries();
        const QString id = storageId->toString();
        const auto it = std::find_if(entries.cbegin(), entries.cend(), [&id](const ApplicationEntryPtr &candidate) {
            return candidate->storageId == id;
        });
        if (it == entries.cend()) {
            return false;
        }
        entry = *it;
    }
    QList<QUrl> urls;
    if (!ApplicationActions::parseUrls(argument.value(QStringLiteral("urls")), &urls)) {
        return false;
    }

    if (actionId.isEmpty()) {
        return m_launcher->launch(entry->service, QString(), urls);
    }
    if (actionId == ApplicationActions::desktopActionId()) {
        const QString desktopAction = argument.value(QStringLiteral("desktopAction")).toString();
        return !desktopAction.isEmpty() && m_launcher->launch(entry->service, desktopAction, urls);
    }
    return false;
}

QVariantMap ApplicationsModel::get(int row) const
{
    QVariantMap values;
    if (row < 0 || row >= rowCount()) {
        return values;
    }
    const QModelIndex rowIndex = index(row, 0);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        values.insert(QString::fromLatin1(it.value()), data(rowIndex, it.key()));
    }
    return values;
}

int ApplicationsModel::indexOf(const QString &storageId) const
{
    ensureLoaded();
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row)->storageId == storageId) {
            return row;
        }
    }
    return -1;
}

void ApplicationsModel::ensureLoaded() const
{
    // Reading KService is the model's one piece of lazy work: QML tooling that only makes the
    // object (the types' dump at build time) never reads it.
    if (!m_loaded) {
        const_cast<ApplicationsModel *>(this)->load();
    }
}

void ApplicationsModel::load()
{
    m_loaded = true;
    m_wantsMenu = m_wantsMenu || !m_category.isEmpty();
    m_refresher = new CatalogRefresher(this);
    connect(m_refresher, &CatalogRefresher::catalogRead, this, &ApplicationsModel::applyCatalog);
    m_refresher->setWithMenu(m_wantsMenu);
    m_refresher->start();
}

void ApplicationsModel::requestMenu() const
{
    if (m_wantsMenu) {
        return;
    }
    auto *self = const_cast<ApplicationsModel *>(this);
    self->m_wantsMenu = true;
    if (m_refresher) {
        m_refresher->setWithMenu(true);
    }
}

void ApplicationsModel::applyCatalog(const ApplicationCatalog &catalog)
{
    const QVector<MenuCategory> oldCategories = m_catalog.categories();
    m_catalog = catalog;
    m_refresher->setCurrent(m_catalog);
    applyRows(shownEntries());
    updateCount();
    if (m_catalog.categories() != oldCategories) {
        Q_EMIT categoriesChanged();
    }
    if (m_status != Ready) {
        m_status = Ready;
        Q_EMIT statusChanged();
    }
}

ApplicationEntryList ApplicationsModel::shownEntries() const
{
    if (m_category.isEmpty()) {
        return m_catalog.entries();
    }
    ApplicationEntryList entries;
    for (const ApplicationEntryPtr &entry : m_catalog.entries()) {
        if (m_catalog.isInCategory(entry->storageId, m_category)) {
            entries.append(entry);
        }
    }
    return entries;
}

void ApplicationsModel::applyRows(const ApplicationEntryList &target)
{
    // A reading that changed nothing shares every entry; the first one is one insert.
    if (target == m_rows) {
        return;
    }
    if (m_rows.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, target.size() - 1);
        // A copy made here, not the worker's list shared: the rows grow in place later, and
        // glibc grows a block in the worker's own heap, where this thread would first sort
        // all that the reading freed there (milliseconds after each reading).
        m_rows = ApplicationEntryList(target.cbegin(), target.cend());
        endInsertRows();
        return;
    }
    if (target.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
        m_rows.clear();
        endRemoveRows();
        return;
    }

    // Entries that did not change are shared with the new reading: a row changed exactly when
    // its entry is another one. The rows before the first difference and after the last one
    // are left alone; only the few entries that are not shared are looked up by id.
    const int shorter = int(std::min(m_rows.size(), target.size()));
    int prefix = 0;
    while (prefix < shorter && m_rows.at(prefix) == target.at(prefix)) {
        ++prefix;
    }
    int suffix = 0;
    while (suffix < shorter - prefix && m_rows.at(m_rows.size() - 1 - suffix) == target.at(target.size() - 1 - suffix)) {
        ++suffix;
    }
    const int rowsEnd = int(m_rows.size()) - suffix;
    const int targetEnd = int(target.size()) - suffix;
    QSet<const ApplicationEntry *> inTarget;
    for (int t = prefix; t < targetEnd; ++t) {
        inTarget.insert(target.at(t).data());
    }
    QSet<const ApplicationEntry *> inRows;
    for (int row = prefix; row < rowsEnd; ++row) {
        inRows.insert(m_rows.at(row).data());
    }
    // The entries new to the rows: applications added, and the new entries of changed ones.
    QHash<QString, ApplicationEntryPtr> freshById;
    for (int t = prefix; t < targetEnd; ++t) {
        if (!inRows.contains(target.at(t).data())) {
            freshById.insert(target.at(t)->storageId, target.at(t));
        }
    }
    const auto goes = [&](const ApplicationEntryPtr &entry) {
        return !inTarget.contains(entry.data()) && !freshById.contains(entry->storageId);
    };

    // Rows that go, in runs, last first.
    int removed = 0;
    for (int last = rowsEnd - 1; last >= prefix;) {
        if (!goes(m_rows.at(last))) {
            --last;
            continue;
        }
        int first = last;
        while (first > prefix && goes(m_rows.at(first - 1))) {
            --first;
        }
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        removed += last - first + 1;
        last = first - 1;
    }

    // Rows that changed: updated in place, or moved to where their new name sorts, so that a
    // view keeps them (and its current item) while they move. Each changed row's entry is
    // released when its new one takes its place: only its address is used from there on.
    QVector<QPair<const ApplicationEntry *, ApplicationEntryPtr>> changed;
    QSet<const ApplicationEntry *> replacements;
    for (int row = prefix; row < rowsEnd - removed; ++row) {
        const ApplicationEntryPtr &entry = m_rows.at(row);
        if (!inTarget.contains(entry.data())) {
            const ApplicationEntryPtr next = freshById.value(entry->storageId);
            changed.append({entry.data(), next});
            replacements.insert(next.data());
        }
    }
    for (const auto &[old, next] : std::as_const(changed)) {
        const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(), [old = old](const ApplicationEntryPtr &entry) {
            return entry.data() == old;
        });
        const int from = int(found - m_rows.cbegin());
        const int to = sortedPosition(m_rows, from, *next);
        if (to != from) {
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
            m_rows.move(from, to);
            endMoveRows();
        }
        m_rows[to] = next;
        const QModelIndex changedIndex = index(to, 0);
        Q_EMIT dataChanged(changedIndex, changedIndex);
    }

    // New rows, in runs. The rows left are in the target's order; should they not be (a
    // locale changed between two readings), a row out of place is moved where it belongs.
    const auto isNew = [&](const ApplicationEntryPtr &entry) {
        return freshById.value(entry->storageId) == entry && !replacements.contains(entry.data());
    };
    int row = prefix;
    for (int t = prefix; t < target.size();) {
        const ApplicationEntryPtr &wanted = target.at(t);
        if (row < m_rows.size() && m_rows.at(row) == wanted) {
            ++row;
            ++t;
            continue;
        }
        if (!isNew(wanted)) {
            const auto found = std::find(m_rows.cbegin() + row, m_rows.cend(), wanted);
            const int from = int(found - m_rows.cbegin());
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), row);
            m_rows.move(from, row);
            endMoveRows();
            ++row;
            ++t;
            continue;
        }
        int end = t + 1;
        while (end < target.size() && isNew(target.at(end))) {
            ++end;
        }
        beginInsertRows(QModelIndex(), row, row + end - t - 1);
        m_rows.insert(row, end - t, ApplicationEntryPtr());
        std::copy(target.cbegin() + t, target.cbegin() + end, m_rows.begin() + row);
        endInsertRows();
        row += end - t;
        t = end;
    }
}

void ApplicationsModel::updateCount()
{
    const int rows = m_rows.size();
    if (rows == m_count) {
        return;
    }
    m_count = rows;
    Q_EMIT countChanged();
}
