// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QUrl>

/**
 * The URLs of the "thumbnail" role: image://corvanta-thumbnail/<mtime>/<entry URL>, the
 * entry's modification time (seconds since the epoch, -1 when unknown) in front, so that an
 * edited file gets a new URL, and the entry's encoded URL escaped once more as a single
 * segment.
 */
namespace ThumbnailUrl
{
/// The image provider's id, as QML looks it up (lower case).
QString providerId();

QUrl make(const QUrl &entryUrl, qint64 modificationTime);

/**
 * Reads the id that QML hands to the provider (the URL without "image://<provider>/").
 * Answers false, leaving the outputs alone, unless it names an absolute, valid URL; a local
 * path must be absolute and in normal form.
 */
bool parse(const QString &id, QUrl *entryUrl, qint64 *modificationTime);
}
