// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "actionplaces.h"

#include "targeturl.h"
#include "trashlocation.h"

#include <KFileItem>
#include <KProtocolManager>

namespace
{
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}
}

ActionPlace ActionPlaces::placeOf(const KFileItem &item) const
{
    ActionPlace place;
    const QUrl url = item.url();
    if (isTrashUrl(url)) {
        // Only the trash's own entries: KIO's trash worker loses a trashed item asked about a
        // path below it that it cannot find.
        place.actable = isTrashEntryUrl(url);
        place.containingFolder = place.actable;
        place.restore = place.actable;
        place.deletable = place.actable && KProtocolManager::supportsDeleting(url);
        return place;
    }

    const bool deleting = KProtocolManager::supportsDeleting(url);
    const QString localPath = withoutTrailingSlash(item.localPath());
    if (localPath.isEmpty() || !localPath.startsWith(QLatin1Char('/'))) {
        // Remote or virtual: KIO's trash holds local files only.
        place.actable = true;
        place.containingFolder = true;
        place.deletable = deleting;
        return place;
    }

    const int slash = localPath.lastIndexOf(QLatin1Char('/'));
    const Folder &folder = folderOf(slash == 0 ? QStringLiteral("/") : localPath.left(slash));
    const QString entry = (folder.resolved.endsWith(QLatin1Char('/')) ? folder.resolved : folder.resolved + QLatin1Char('/')) + localPath.mid(slash + 1);
    const bool entryInTrash = folder.inTrash || TrashLocation::isTrashPath(entry, folder.homeTrash);
    // A link is opened at its target, which may lie in a trash folder.
    const bool targetInTrash = entryInTrash || (item.isLink() && TrashLocation::contains(localPath, TrashLocation::Links::All));

    place.actable = !targetInTrash;
    place.containingFolder = !folder.inTrash;
    place.trash = !entryInTrash && deleting && KProtocolManager::supportsMoving(url);
    place.deletable = !entryInTrash && deleting;
    return place;
}

void ActionPlaces::clear()
{
    m_hasFolder = false;
    m_folder = Folder();
}

const ActionPlaces::Folder &ActionPlaces::folderOf(const QString &path) const
{
    if (m_hasFolder && m_folder.path == path) {
        return m_folder;
    }
    m_folder.path = path;
    m_folder.resolved = TrashLocation::resolve(path, TrashLocation::Links::All);
    m_folder.homeTrash = TrashLocation::homeTrash();
    m_folder.inTrash = TrashLocation::isTrashPath(m_folder.resolved, m_folder.homeTrash);
    m_hasFolder = true;
    return m_folder;
}
