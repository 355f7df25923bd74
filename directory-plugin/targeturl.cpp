// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "targeturl.h"

#include <QStringView>
#include <QUrl>

namespace
{
// KIO acts on the path it is given without normalising it first: for a path ending in ".." or
// "." its trash worker, failing the move, deletes Trash/files/<last segment>, which is then
// the trash itself. Only a path that names exactly one entry other than "/" goes through.
bool isNormalAbsolutePath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0))) {
        return false;
    }
    QStringView rest = QStringView(path).mid(1);
    if (rest.endsWith(QLatin1Char('/'))) {
        rest.chop(1);
    }
    if (rest.isEmpty()) {
        return false;
    }
    const auto segments = rest.split(QLatin1Char('/'));
    for (const QStringView segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}
}

bool isSafeActionTarget(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty() || url.isRelative()) {
        return false;
    }
    if (!url.isLocalFile()) {
        return true;
    }
    // KIO drops the host of a file URL and acts on the local path: file://otherhost/p is /p.
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    // Decoded as KIO decodes it: %2E%2E is "..", %2F a slash.
    return isNormalAbsolutePath(url.path(QUrl::FullyDecoded));
}
