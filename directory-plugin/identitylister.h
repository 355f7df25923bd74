// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <KDirLister>

/**
 * A directory lister whose listings carry each entry's device and inode, so that an action can
 * tell, right before it starts, whether the file at an entry's path is still the listed one
 * (see entryidentity.h). KIO's file worker reports them when asked; other workers ignore it.
 */
class IdentityLister : public KDirLister
{
    Q_OBJECT

public:
    explicit IdentityLister(QObject *parent = nullptr);

protected:
    void jobStarted(KIO::ListJob *job) override;
};
