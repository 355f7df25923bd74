// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "thumbnailurl.h"

#include <QDir>

namespace ThumbnailUrl
{
// Packs an entry's URL and modification time into one image URL and unpacks them again. What
// make() writes after the provider id is what parse() reads, so the order of the parts and the
// extra escaping must change in both together.
QString providerId()
{
    return QStringLiteral("corvanta-thumbnail");
}

QUrl make(const QUrl &entryUrl, qint64 modificationTime)
{
    // Escaping the encoded URL once more keeps it one path segment through QML's decoding.
    const QByteArray entry = QUrl::toPercentEncoding(QString::fromLatin1(entryUrl.toEncoded()));
    const QByteArray text = "image://" + providerId().toLatin1() + '/' + QByteArray::number(modificationTime) + '/' + entry;
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

bool parse(const QString &id, QUrl *entryUrl, qint64 *modificationTime)
{
    const int slash = id.indexOf(QLatin1Char('/'));
    if (slash <= 0) {
        return false;
    }
    bool ok = false;
    const qint64 time = id.left(slash).toLongLong(&ok);
    if (!ok) {
        return false;
    }
    const QUrl url = QUrl::fromEncoded(QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8()).toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        // cleanPath() drops a trailing slash, so "/a/" is refused like "/a/../b".
        if (!QDir::isAbsolutePath(path) || path.contains(QChar(0)) || QDir::cleanPath(path) != path) {
            return false;
        }
    }
    *entryUrl = url;
    *modificationTime = time;
    return true;
}
}
