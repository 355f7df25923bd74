// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "trashlocation.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringView>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The path with every symbolic link resolved, or an empty string when it cannot be resolved.
QString realPath(const QString &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer)) {
        return QString();
    }
    return QFile::decodeName(buffer);
}

bool isWithin(const QString &path, const QString &folder)
{
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

bool isNumber(QStringView text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

bool isDirectory(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// KIO's trash on a device other than the home's: <top>/.Trash-<uid>, or <top>/.Trash/<uid>
// in a shared folder the administrator made. The shared folder counts as a trash folder too
// when it holds this user's trash.
bool isInDeviceTrash(const QString &path)
{
    const auto segments = QStringView(path).split(QLatin1Char('/'));
    for (int i = 0; i < segments.size(); ++i) {
        const QStringView segment = segments.at(i);
        if (segment.startsWith(QLatin1String(".Trash-")) && isNumber(segment.mid(7))) {
            return true;
        }
        if (segment != QLatin1String(".Trash")) {
            continue;
        }
        if (i + 1 < segments.size()) {
            if (isNumber(segments.at(i + 1))) {
                return true;
            }
            continue;
        }
        if (isDirectory(path + QLatin1Char('/') + QString::number(::getuid()))) {
            return true;
        }
    }
    return false;
}
}

QString TrashLocation::resolve(const QString &path, Links links)
{
    if (links == Links::All) {
        const QString all = realPath(path);
        if (!all.isEmpty()) {
            return all;
        }
    }
    QString entry = path;
    while (entry.size() > 1 && entry.endsWith(QLatin1Char('/'))) {
        entry.chop(1);
    }
    const int slash = entry.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return entry;
    }
    const QString parent = slash == 0 ? QStringLiteral("/") : entry.left(slash);
    QString folder = realPath(parent);
    if (folder.isEmpty()) {
        folder = parent;
    }
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + QStringView(entry).mid(slash + 1);
}

QString TrashLocation::homeTrash()
{
    // Where KIO's trash worker keeps the home trash.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    const QString real = realPath(trash);
    return real.isEmpty() ? trash : real;
}

bool TrashLocation::isTrashPath(const QString &path, const QString &home)
{
    return isWithin(path, home) || isInDeviceTrash(path);
}

bool TrashLocation::contains(const QString &path, Links links)
{
    return isTrashPath(resolve(path, links), homeTrash());
}
