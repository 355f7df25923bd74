// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QIcon>
#include <QString>

/**
 * What stat tells of a file, to know it again: another file, or the same one written since,
 * has another stamp.
 */
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    quint32 mode = 0;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changed = 0;
    qint64 changedNanoseconds = 0;

    bool operator==(const FileStamp &other) const;
    bool operator!=(const FileStamp &other) const
    {
        return !(*this == other);
    }
};

/**
 * The one spelling of the absolute path @p path by which icon files are kept: repeated
 * slashes and "." segments left out (".." stays: it climbs from where a symlink leads). Empty
 * when the path cannot name an icon file: not absolute, with a NUL character, or naming a
 * folder (ending in "/" or "/.").
 */
QString normalizedIconPath(const QString &path);

/**
 * The stamp of the file at the absolute @p path, found as readIconFile finds it but not
 * opened; false when there is none.
 */
bool stampIconFile(const QString &path, FileStamp *stamp);

/** What readIconFile found. */
struct IconFile {
    QIcon icon;
    // Whether a regular file was read, whether or not it held an image, and its stamp then.
    bool wasRead = false;
    FileStamp stamp;
};

/**
 * Reads the icon in the image file at the absolute @p path without blocking: a null icon
 * unless the path names a regular file of at most 16 MiB that holds an image of sane size.
 *
 * The path's symlinks are resolved once; each folder on the resolved path is then entered
 * without following a symlink, and the file itself is looked at before it is opened: only
 * a regular file is opened (read-only, without following a symlink, without blocking), and
 * only when what was opened is the file looked at. So a FIFO, a device or a folder is never
 * opened, even behind a symlink that changes meanwhile. Everything is decoded from what was
 * read: gzip data inflated to at most 16 MiB, SVG only without references to other files,
 * images within the pixels of one image of 4096 x 4096.
 */
IconFile readIconFile(const QString &path);
