// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

class KFileItem;
class QString;

/**
 * Whether the file at a listed entry's local path is still that entry.
 *
 * A name that is not valid UTF-8 reads with U+FFFD in place of its bad bytes: its path then
 * names another file (one whose name holds a real U+FFFD) or nothing. A file replaced after
 * the listing is another file at the same path. The listing of IdentityLister carries each
 * entry's device and inode, compared here with the file at the path right before an action
 * starts; where the listing has none (an entry from another lister's cache, or refreshed
 * since), the path is trusted unless the folder holds a name that reads the same but is not
 * valid UTF-8.
 */
namespace EntryIdentity
{
/// Why @p item cannot be acted on at @p path, for the user; an empty string when it can.
QString problem(const KFileItem &item, const QString &path);

/**
 * Whether @p path names @p item, for a quick answer without reading the folder: a path with
 * U+FFFD must exist and, where the listing tells, be the listed file; any other path does.
 */
bool namesEntry(const KFileItem &item, const QString &path);
}
