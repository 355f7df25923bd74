// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QString>
#include <QUrl>

/**
 * Where opening a local file leads KIO when the file is a desktop entry of type Link
 * (Type=Link, URL=...): KIO's open job then opens the entry's URL instead, whatever the
 * file's name or permissions. The file belongs to the listed folder, so its URL is as
 * untrusted as a target handed in from QML.
 */
namespace DesktopLink
{
struct Target {
    /// The URL an open job follows, as KIO reads it; empty when the file is no link to follow.
    QUrl url;
    /// Why the file is not opened at all, for the user; empty when nothing stands against it.
    QString problem;
};

/// What opening the local file @p path follows (see Target). Reads at most a small file.
Target follow(const QString &path);
}
