// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "thumbnailsource.h"

#include "previewscheduler.h"
#include "thumbnailprovider.h"
#include "thumbnailurl.h"

#include <KFileItem>
#include <KIO/UDSEntry>

#include <QQmlEngine>

ThumbnailSource::ThumbnailSource(QObject *model)
    : QObject(model)
    , m_model(model)
{
}

PreviewScheduler *ThumbnailSource::scheduler()
{
    if (m_scheduler || m_noEngine) {
        return m_scheduler;
    }
    // Only a model that QML made has an engine to serve previews; without one the role stays
    // empty rather than naming a provider that nobody added.
    QQmlEngine *engine = qmlEngine(m_model);
    if (!engine) {
        return nullptr;
    }
    m_scheduler = ThumbnailProvider::schedulerFor(engine);
    m_noEngine = !m_scheduler;
    if (m_scheduler) {
        // The engine's scheduler may be older than this model's folder.
        m_scheduler->reloadSettings();
        connect(m_scheduler, &PreviewScheduler::previewFailed, this, &ThumbnailSource::thumbnailChanged);
    }
    return m_scheduler;
}

QUrl ThumbnailSource::thumbnail(const KFileItem &item)
{
    PreviewScheduler *previews = scheduler();
    if (!previews || !previews->settings().canPreview(item)) {
        return QUrl();
    }
    // The listing's own number: KFileItem::time() would build a local QDateTime each call.
    const qint64 modified = item.entry().numberValue(KIO::UDSEntry::UDS_MODIFICATION_TIME, -1);
    if (previews->hasFailed(item.url(), modified)) {
        return QUrl();
    }
    return ThumbnailUrl::make(item.url(), modified);
}

void ThumbnailSource::reloadSettings()
{
    if (m_scheduler) {
        m_scheduler->reloadSettings();
    }
}
