// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QObject>
#include <QUrl>

/**
 * Whether a symbolic link in the file list still leads somewhere, for its broken-link mark.
 * The list's model tells that an entry is a link, not whether its target exists.
 */
class LinkTarget : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /**
     * True when @p url is a local link whose target does not exist. False for a link that
     * leads somewhere, for anything that is not a link, and for URLs that are not local
     * (nothing is known of those without asking their worker).
     */
    Q_INVOKABLE bool isBroken(const QUrl &url) const;
};
