// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "entryidentity.h"

#include <KFileItem>
#include <KIO/Global>
#include <KIO/Job>
#include <KIO/UDSEntry>

#include <QFile>
#include <QObject>
#include <QString>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
// Compares the device and inode pair that a listing stored for an entry with the pair the file
// system reports for its path now. problem() gathers both pairs, looks in the folder for a second
// name that decodes to the same text, and turns the outcome into a message or an empty string.
// namesEntry() answers yes or no from the two pairs alone. A pair that could not be read stays
// unknown and equals nothing, not even another unknown one, so a mismatch means a replacement only
// once both are known.
struct Identity {
    bool known = false;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const Identity &other) const
    {
        return known && other.known && device == other.device && inode == other.inode;
    }
};

Identity listedIdentity(const KFileItem &item)
{
    const KIO::UDSEntry entry = item.entry();
    if (!entry.contains(KIO::UDSEntry::UDS_DEVICE_ID) || !entry.contains(KIO::UDSEntry::UDS_INODE)) {
        return {};
    }
    return {true, quint64(entry.numberValue(KIO::UDSEntry::UDS_DEVICE_ID)), quint64(entry.numberValue(KIO::UDSEntry::UDS_INODE))};
}

// As KIO's file worker reports it: a symbolic link by its target, a broken one by itself.
Identity currentIdentity(const QByteArray &path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0) {
        return {};
    }
    if (S_ISLNK(info.st_mode)) {
        struct stat target;
        if (::stat(path.constData(), &target) == 0) {
            info = target;
        }
    }
    return {true, quint64(info.st_dev), quint64(info.st_ino)};
}

// Whether the folder of @p path holds a name that reads as the path's last segment but is
// not that text in UTF-8: a name whose bad bytes were replaced by U+FFFD.
bool hasUnreadableTwin(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    // Only a name with U+FFFD can stand for other bytes, so ordinary names return here without the
    // folder being read.
    if (slash < 0 || !name.contains(QChar(QChar::ReplacementCharacter))) {
        return false;
    }
    const QByteArray encoded = QFile::encodeName(name);
    // For "/a" the slash is at 0 and left(0) would be empty, so the root is named outright; "/d/a"
    // opens "/d".
    DIR *dir = ::opendir(QFile::encodeName(slash == 0 ? QStringLiteral("/") : path.left(slash)).constData());
    if (!dir) {
        return false;
    }
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        // The raw bytes 61 FF decode to "a" plus U+FFFD, which encodes as 61 EF BF BD: same text,
        // different bytes, so a twin.
        if (raw != encoded && QFile::decodeName(raw) == name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
}

QString EntryIdentity::problem(const KFileItem &item, const QString &path)
{
    QString shown = path;
    // "/d/a//" becomes "/d/a", since a trailing slash would leave an empty last segment to search
    // for; "/" itself stays.
    while (shown.size() > 1 && shown.endsWith(QLatin1Char('/'))) {
        shown.chop(1);
    }
    const Identity listed = listedIdentity(item);
    const Identity current = currentIdentity(QFile::encodeName(shown));

    if (hasUnreadableTwin(shown)) {
        if (listed == current) {
            return QString();
        }
        if (!current.known || listed.known) {
            return QObject::tr("The name of this entry is not valid UTF-8; %1 is another file or none.").arg(shown);
        }
        // Left for one case: a file exists at the path, but the listing gave no pair to tell it
        // from its twin.
        return QObject::tr("Two entries read as %1 (one name is not valid UTF-8); they cannot be told apart.").arg(shown);
    }
    if (!listed.known) {
        // With no listed pair and no twin the path is accepted as it is, even when nothing exists
        // there.
        return QString();
    }
    if (!current.known) {
        return KIO::buildErrorString(KIO::ERR_DOES_NOT_EXIST, shown);
    }
    if (!(listed == current)) {
        return QObject::tr("%1 is no longer the entry that was listed: it was replaced.").arg(shown);
    }
    return QString();
}

bool EntryIdentity::namesEntry(const KFileItem &item, const QString &path)
{
    if (!path.contains(QChar(QChar::ReplacementCharacter))) {
        return true;
    }
    const Identity current = currentIdentity(QFile::encodeName(path));
    const Identity listed = listedIdentity(item);
    // No twin is looked for, so an entry without a listed pair can pass here and still get a
    // message from problem().
    return current.known && (!listed.known || listed == current);
}
