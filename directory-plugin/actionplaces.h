// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>

class KFileItem;

/// Which actions an entry's place allows, as its list offers them.
struct ActionPlace {
    /// Open, Open With and Properties: the entry can be acted on where it is.
    bool actable = false;
    /// Open Containing Folder: the folder around the entry can be opened.
    bool containingFolder = false;
    /// Move to Trash: a local entry outside every trash folder whose protocol moves and deletes.
    bool trash = false;
    /// Restore: an entry directly in the trash.
    bool restore = false;
    /// Delete: the protocol deletes, and the entry is not inside a trash folder.
    bool deletable = false;
};

/**
 * Tells each entry's place from what KIO says its protocol supports and from where its local
 * file lies. The rows of one listing share a folder: its resolved path and its trash state are
 * kept for the last folder asked about, so that building every row's list costs no system
 * call for an ordinary entry. The actions themselves check again before they start.
 */
class ActionPlaces
{
public:
    ActionPlace placeOf(const KFileItem &item) const;
    /// Forgets the folder kept (another URL is listed, or its links may have changed).
    void clear();

private:
    struct Folder {
        QString path; // as the entries give it
        QString resolved; // its links resolved
        QString homeTrash;
        bool inTrash = false;
    };
    const Folder &folderOf(const QString &path) const;

    mutable Folder m_folder;
    mutable bool m_hasFolder = false;
};
