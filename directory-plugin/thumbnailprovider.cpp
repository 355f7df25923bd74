// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "thumbnailprovider.h"

#include "previewscheduler.h"
#include "thumbnailurl.h"

#include <QQmlEngine>
#include <QThread>

#include <algorithm>

namespace
{
// KIO's largest cache (xx-large) holds 1024 pixels; larger previews would only cost memory.
constexpr int largestPreview = 1024;
// What an Image without sourceSize gets: KIO's "large" size.
constexpr int defaultPreview = 256;

// The box to fit: an Image that sets only one side of sourceSize asks for a square.
QSize previewBox(const QSize &requested)
{
    int width = requested.width();
    int height = requested.height();
    if (width <= 0 && height <= 0) {
        width = height = defaultPreview;
    } else if (width <= 0) {
        width = height;
    } else if (height <= 0) {
        height = width;
    }
    return QSize(std::min(width, largestPreview), std::min(height, largestPreview));
}
}

ThumbnailProvider::ThumbnailProvider()
    : m_inbox(std::make_shared<PreviewInbox>())
    , m_scheduler(new PreviewScheduler(m_inbox))
{
}

ThumbnailProvider::~ThumbnailProvider()
{
    // Requests that arrive from now on are answered at once; the scheduler answers the rest.
    // The engine deletes its providers on the GUI thread, but a response that outlives the
    // engine keeps this one until QML's image thread is done with it.
    if (m_scheduler->thread() == QThread::currentThread()) {
        delete m_scheduler;
    } else {
        m_scheduler->deleteLater();
    }
}

QQuickImageResponse *ThumbnailProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    QUrl url;
    qint64 modificationTime = -1;
    const bool valid = ThumbnailUrl::parse(id, &url, &modificationTime);
    auto request = std::make_shared<PreviewRequest>(url, modificationTime, previewBox(requestedSize));
    auto *response = new ThumbnailResponse(request, m_inbox);
    if (!valid) {
        request->finish(QImage(), QObject::tr("%1 names no file to preview.").arg(id));
    } else if (!m_inbox->post(request)) {
        request->finish(QImage(), QObject::tr("No preview can be made any more: the QML engine is shutting down."));
    }
    return response;
}

PreviewScheduler *ThumbnailProvider::schedulerFor(QQmlEngine *engine)
{
    if (!engine) {
        return nullptr;
    }
    const QString id = ThumbnailUrl::providerId();
    auto *provider = dynamic_cast<ThumbnailProvider *>(engine->imageProvider(id));
    if (!provider) {
        if (engine->imageProvider(id)) {
            // Someone else's provider under our name: no thumbnails rather than wrong ones.
            return nullptr;
        }
        provider = new ThumbnailProvider;
        engine->addImageProvider(id, provider);
    }
    return provider->m_scheduler;
}

ThumbnailResponse::ThumbnailResponse(PreviewRequestPointer request, std::shared_ptr<PreviewInbox> inbox)
    : m_request(std::move(request))
    , m_inbox(std::move(inbox))
{
    m_request->setResponse(this);
}

ThumbnailResponse::~ThumbnailResponse()
{
    m_request->setResponse(nullptr);
    // Deleted unanswered (its engine went): nothing is left to announce the answer to.
    if (!m_request->isFinished()) {
        m_request->cancel();
        m_inbox->postCancel(m_request);
    }
}

QQuickTextureFactory *ThumbnailResponse::textureFactory() const
{
    const QImage image = m_request->image();
    return image.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(image);
}

QString ThumbnailResponse::errorString() const
{
    return m_request->error();
}

void ThumbnailResponse::cancel()
{
    // QML still waits for finished(): the scheduler answers the request once it dropped it.
    m_request->cancel();
    m_inbox->postCancel(m_request);
}
