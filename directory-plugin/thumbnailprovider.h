// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "previewrequest.h"

#include <QPointer>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>

class PreviewScheduler;
class QQmlEngine;

/**
 * The image provider behind the "thumbnail" role's URLs: QML asks it (on its image loading
 * thread) for a preview at the size an Image requests, and it hands the request to the
 * engine's PreviewScheduler, which runs the preview jobs on the GUI thread.
 *
 * A DirModel adds one to its QML engine when a row's thumbnail is first read.
 */
class ThumbnailProvider : public QQuickAsyncImageProvider
{
public:
    ThumbnailProvider();
    ~ThumbnailProvider() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    /// The scheduler of @p engine's provider, adding the provider first; null without an engine.
    static PreviewScheduler *schedulerFor(QQmlEngine *engine);

private:
    std::shared_ptr<PreviewInbox> m_inbox;
    // Made and deleted on the GUI thread; QML may delete the provider on its image thread.
    PreviewScheduler *m_scheduler;
};

/// The answer to one request: what the scheduler stored in the shared request.
class ThumbnailResponse : public QQuickImageResponse
{
    Q_OBJECT

public:
    ThumbnailResponse(PreviewRequestPointer request, std::shared_ptr<PreviewInbox> inbox);
    ~ThumbnailResponse() override;

    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override;

public Q_SLOTS:
    void cancel() override;

private:
    PreviewRequestPointer m_request;
    std::shared_ptr<PreviewInbox> m_inbox;
};
