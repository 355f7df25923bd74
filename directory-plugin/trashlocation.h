// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>

/**
 * Where KIO keeps trashed files on disk: the home trash ($XDG_DATA_HOME/Trash) and the trash
 * folder of each device at the top of its mount (.Trash-<uid>, or .Trash/<uid> made by the
 * administrator). Files in there are KIO's bookkeeping: moving one of them away loses what it
 * records (a whole Trash/info folder, or the original path of a trashed item).
 */
namespace TrashLocation
{
enum class Links {
    /// Resolve the links of the folders above the entry, not the entry itself: for an action
    /// on the entry (moving a symbolic link to the trash moves the link).
    OfParents,
    /// Resolve the entry itself too: for an action that follows it (opening a link opens its target).
    All,
};

/**
 * Whether the absolute local @p path is a trash folder or lies inside one, once the symbolic
 * links named by @p links are resolved. A path that cannot be resolved is judged as written.
 */
bool contains(const QString &path, Links links);

/// @p path with the symbolic links named by @p links resolved (as written where that fails).
QString resolve(const QString &path, Links links);
/// The home trash folder, its links resolved.
QString homeTrash();
/// Whether the resolved @p path is a trash folder or lies inside one; @p home is homeTrash().
bool isTrashPath(const QString &path, const QString &home);
}
