// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "linktarget.h"

#include <QFileInfo>

bool LinkTarget::isBroken(const QUrl &url) const
{
    if (!url.isLocalFile()) {
        return false;
    }
    // QFileInfo::exists() follows the link; isSymLink() looks at the entry itself.
    const QFileInfo entry(url.toLocalFile());
    return entry.isSymLink() && !entry.exists();
}
