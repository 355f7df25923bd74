// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVector>

#include <memory>

class QObject;
class QQuickImageResponse;

/**
 * One preview that QML asked for, shared by the response that QML holds (on QML's image
 * loading thread) and the scheduler that makes it (on the GUI thread).
 *
 * The URL, time and size are fixed at creation. The rest is guarded by the mutex: the
 * response drops its pointer when QML deletes it, and finish() answers only once.
 */
class PreviewRequest
{
public:
    PreviewRequest(const QUrl &url, qint64 modificationTime, const QSize &size);

    PreviewRequest(const PreviewRequest &) = delete;
    PreviewRequest &operator=(const PreviewRequest &) = delete;

    QUrl url() const;
    qint64 modificationTime() const;
    /// The box the preview must fit, in device pixels.
    QSize size() const;

    void setResponse(QQuickImageResponse *response);
    void cancel();
    bool isCancelled() const;

    /**
     * Stores the answer, a preview or (when @p image is null) the error @p error, and lets the
     * response announce it on its own thread. Later calls do nothing.
     */
    void finish(const QImage &image, const QString &error);
    bool isFinished() const;

    QImage image() const;
    QString error() const;

    /// Whether the scheduler gave the request a second try; used on the GUI thread only.
    bool wasRetried() const;
    void setRetried();

private:
    const QUrl m_url;
    const qint64 m_modificationTime;
    const QSize m_size;
    mutable QMutex m_mutex;
    QQuickImageResponse *m_response = nullptr;
    bool m_cancelled = false;
    bool m_finished = false;
    QImage m_image;
    QString m_error;
    bool m_retried = false;
};

using PreviewRequestPointer = std::shared_ptr<PreviewRequest>;

/**
 * Hands new and cancelled requests from QML's image thread to the scheduler on the GUI thread.
 *
 * The scheduler attaches itself and is woken by a queued call when the first request of a
 * batch arrives; once it detached (its engine is going away) every request is refused, so
 * that the provider answers it at once: no request is ever left without an answer.
 */
class PreviewInbox
{
public:
    /// The scheduler to wake, whose slot "takeRequests" reads the inbox; null detaches it.
    void attach(QObject *scheduler);
    /// Answers false once no scheduler takes requests any more.
    bool post(const PreviewRequestPointer &request);
    void postCancel(const PreviewRequestPointer &request);

    /// The requests and cancellations posted since the last call.
    void take(QVector<PreviewRequestPointer> *requests, QVector<PreviewRequestPointer> *cancelled);

private:
    void wake();

    QMutex m_mutex;
    QObject *m_scheduler = nullptr;
    bool m_closed = false;
    bool m_woken = false;
    QVector<PreviewRequestPointer> m_requests;
    QVector<PreviewRequestPointer> m_cancelled;
};
