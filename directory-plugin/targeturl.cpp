// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "targeturl.h"

#include <QStringView>
#include <QUrl>

namespace
{
enum class Root {
    Refused,
    Allowed,
};

// KIO acts on the path it is given without normalising it first: for a path ending in ".." or
// "." its trash worker, failing the move, deletes Trash/files/<last segment>, which is then
// the trash itself. Only a path that names exactly one entry goes through; the root only
// where @p root allows it.
bool isNormalAbsolutePath(const QString &path, Root root)
{
    if (path.contains(QChar(0))) {
        return false;
    }
    if (path.isEmpty() || path == QLatin1String("/")) {
        return root == Root::Allowed;
    }
    if (!path.startsWith(QLatin1Char('/'))) {
        return false;
    }
    QStringView rest = QStringView(path).mid(1);
    if (rest.endsWith(QLatin1Char('/'))) {
        rest.chop(1);
    }
    const auto segments = rest.split(QLatin1Char('/'));
    for (const QStringView segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

// A path of a scheme without a hierarchy of folders (mailto:someone, data:text/plain,x) is no
// path to climb out of; only its NUL characters and dot segments matter.
bool isSafeOpaquePath(const QString &path)
{
    if (path.contains(QChar(0))) {
        return false;
    }
    const auto segments = QStringView(path).split(QLatin1Char('/'));
    for (const QStringView segment : segments) {
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}
}

bool isTrashUrl(const QUrl &url)
{
    return url.scheme() == QLatin1String("trash");
}

bool isTrashEntryUrl(const QUrl &url)
{
    if (!isTrashUrl(url) || !url.isValid() || url.hasQuery() || url.hasFragment() || !url.host().isEmpty()) {
        return false;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (!isNormalAbsolutePath(path, Root::Refused)) {
        return false;
    }
    QStringView rest = QStringView(path).mid(1);
    if (rest.endsWith(QLatin1Char('/'))) {
        rest.chop(1);
    }
    return !rest.contains(QLatin1Char('/'));
}

bool isSafeActionTarget(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty() || url.isRelative()) {
        return false;
    }
    // Decoded as KIO decodes it: %2E%2E is "..", %2F a slash.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!url.isLocalFile()) {
        if (isTrashUrl(url)) {
            return isNormalAbsolutePath(path, Root::Refused);
        }
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/'))) {
            return isSafeOpaquePath(path);
        }
        return isNormalAbsolutePath(path, Root::Allowed);
    }
    // KIO drops the host of a file URL and acts on the local path: file://otherhost/p is /p.
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    return isNormalAbsolutePath(path, Root::Refused);
}
