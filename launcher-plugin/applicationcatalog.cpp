// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationcatalog.h"

#include <KApplicationTrader>
#include <KServiceGroup>

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace
{
// A menu nested deeper than this is a loop or a mistake; the groups below it are left out.
constexpr int maximumMenuDepth = 16;

// The C locale has no collation rules: its collator compares code points and ignores the
// numeric mode, so "Tool 10" would sort before "Tool 2". The root rules (those of en_US) are
// what a menu expects there.
QLocale collationLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C) {
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return locale;
}

// Gives each service the paths of its own group and of the groups above it: the caller passes
// those in paths, and the root passes none. A service in a child group B/ reached through A/
// therefore holds both, which lets isInCategory() match a subgroup's application without walking
// the menu. A service found in several groups collects the union, each path once.
void readGroup(const KServiceGroup::Ptr &group, const QStringList &paths, int depth, QHash<QString, QStringList> &menuPaths)
{
    const KService::List services = group->serviceEntries(KServiceGroup::ExcludeNoDisplay);
    for (const KService::Ptr &service : services) {
        QStringList &held = menuPaths[service->storageId()];
        for (const QString &path : paths) {
            if (!held.contains(path)) {
                held.append(path);
            }
        }
    }
    // Checked after the services are stored, so a group at depth 16 still contributes its own
    // applications and only its children are skipped.
    if (depth >= maximumMenuDepth) {
        return;
    }
    const QList<KServiceGroup::Ptr> groups = group->groupEntries(KServiceGroup::ExcludeNoDisplay);
    for (const KServiceGroup::Ptr &child : groups) {
        const QString path = child->relPath();
        // A path already among the ancestors means the menu loops back, so the descent stops
        // there. Skipping empty paths also keeps them out of the stored lists.
        if (path.isEmpty() || paths.contains(path)) {
            continue;
        }
        readGroup(child, paths + QStringList{path}, depth + 1, menuPaths);
    }
}
}

QCollator ApplicationCatalog::nameCollator()
{
    QCollator collator(collationLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

ApplicationCatalog ApplicationCatalog::read(bool withMenu, const ApplicationEntryList &previous)
{
    ApplicationCatalog catalog;
    int listed = 0;
    // The count goes up before the filter decides, so it includes the applications that isShown()
    // turns away.
    const KService::List services = KApplicationTrader::query([&listed](const KService::Ptr &service) {
        ++listed;
        return ApplicationEntry::isShown(service);
    });
    catalog.m_serviceCount = listed;

    QHash<QString, ApplicationEntryPtr> previousById;
    previousById.reserve(previous.size());
    for (const ApplicationEntryPtr &entry : previous) {
        previousById.insert(entry->storageId, entry);
    }

    const QCollator collator = nameCollator();
    catalog.m_entries.reserve(services.size());
    for (const KService::Ptr &service : services) {
        auto entry = QSharedPointer<const ApplicationEntry>::create(service, collator);
        const ApplicationEntryPtr old = previousById.value(entry->storageId);
        // Keeping the old pointer matters beyond saving memory: ApplicationsModel::applyRows()
        // compares pointers to tell which rows changed. An id not seen before gives a null old and
        // takes the new entry.
        catalog.m_entries.append(old && old->sameAs(*entry) ? old : entry);
    }
    std::sort(catalog.m_entries.begin(), catalog.m_entries.end(), [](const ApplicationEntryPtr &left, const ApplicationEntryPtr &right) {
        return *left < *right;
    });

    // Has to follow the filling of m_entries, because readMenu() keeps only groups that hold one
    // of those entries.
    if (withMenu) {
        catalog.readMenu();
    }
    return catalog;
}

void ApplicationCatalog::readMenu()
{
    // Set before the root is checked, so a menu that cannot be read still counts as read, with no
    // categories.
    m_hasMenu = true;
    m_menuPaths.clear();
    m_categories.clear();
    const KServiceGroup::Ptr root = KServiceGroup::root();
    if (!root || !root->isValid()) {
        return;
    }
    readGroup(root, {}, 0, m_menuPaths);

    // A side bar lists the groups that have something to show.
    QSet<QString> heldPaths;
    // m_menuPaths also covers services that isShown() refused, so the paths are gathered from the
    // entries alone. A group whose applications all sit in subgroups still qualifies, as their
    // lists include its path.
    for (const ApplicationEntryPtr &entry : std::as_const(m_entries)) {
        const QStringList paths = m_menuPaths.value(entry->storageId);
        for (const QString &path : paths) {
            heldPaths.insert(path);
        }
    }
    const QList<KServiceGroup::Ptr> groups = root->groupEntries(KServiceGroup::EntriesOptions(KServiceGroup::SortEntries | KServiceGroup::ExcludeNoDisplay));
    for (const KServiceGroup::Ptr &group : groups) {
        const QString id = group->relPath();
        if (id.isEmpty() || !heldPaths.contains(id)) {
            continue;
        }
        QString name = group->caption();
        if (name.isEmpty()) {
            // Without a caption the path serves as the name, less its closing slash:
            // "Development/" becomes "Development".
            name = id.endsWith(QLatin1Char('/')) ? id.chopped(1) : id;
        }
        m_categories.append({id, name, group->icon(), group->comment()});
    }
}

bool ApplicationCatalog::hasMenu() const
{
    return m_hasMenu;
}

const ApplicationEntryList &ApplicationCatalog::entries() const
{
    return m_entries;
}

const QVector<MenuCategory> &ApplicationCatalog::categories() const
{
    return m_categories;
}

bool ApplicationCatalog::isInCategory(const QString &storageId, const QString &categoryId) const
{
    const auto it = m_menuPaths.constFind(storageId);
    // An unknown application answers false, and so does an empty categoryId, since no empty path
    // is ever stored.
    return it != m_menuPaths.constEnd() && it->contains(categoryId);
}

int ApplicationCatalog::serviceCount() const
{
    return m_serviceCount;
}
