// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "identitylister.h"

#include <KIO/Global>
#include <KIO/ListJob>

IdentityLister::IdentityLister(QObject *parent)
    : KDirLister(parent)
{
}

void IdentityLister::jobStarted(KIO::ListJob *job)
{
    KDirLister::jobStarted(job);
    if (!job) {
        return;
    }
    // The job is started after this call returns: what it asks the worker for can still change.
    // KIO 5's lister and file worker call the details "statDetails", KIO 6's "details".
#if QT_VERSION_MAJOR >= 6
    const QString key = QStringLiteral("details");
#else
    const QString key = QStringLiteral("statDetails");
#endif
    const QString asked = job->outgoingMetaData().value(key);
    bool ok = false;
    const int details = asked.toInt(&ok);
    const int wanted = (ok ? details : int(KIO::StatDefaultDetails)) | int(KIO::StatInode);
    job->addMetaData(key, QString::number(wanted));
}
