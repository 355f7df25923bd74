// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "previewrequest.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QQuickImageResponse>

#include <utility>

// Carries preview requests and their answers between two threads. PreviewInbox collects posted and
// cancelled requests and wakes the scheduler, which fetches both lists with take();
// PreviewRequest::finish() then stores the result and has the response emit its signal. Each class
// guards its shared state with its own mutex.
PreviewRequest::PreviewRequest(const QUrl &url, qint64 modificationTime, const QSize &size)
    : m_url(url)
    , m_modificationTime(modificationTime)
    , m_size(size)
{
}

QUrl PreviewRequest::url() const
{
    return m_url;
}

qint64 PreviewRequest::modificationTime() const
{
    return m_modificationTime;
}

QSize PreviewRequest::size() const
{
    return m_size;
}

// Only finish() reads the pointer, so it must be set before then to be announced. Clearing it
// waits for a finish() in progress.
void PreviewRequest::setResponse(QQuickImageResponse *response)
{
    QMutexLocker locker(&m_mutex);
    m_response = response;
}

// Only raises a flag; finish() still stores and announces an answer afterwards.
void PreviewRequest::cancel()
{
    QMutexLocker locker(&m_mutex);
    m_cancelled = true;
}

bool PreviewRequest::isCancelled() const
{
    QMutexLocker locker(&m_mutex);
    return m_cancelled;
}

void PreviewRequest::finish(const QImage &image, const QString &error)
{
    QMutexLocker locker(&m_mutex);
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_image = image;
    // Once finished, a request has either an image or an error text: a missing text is filled in,
    // and an image discards any error.
    m_error = image.isNull() && error.isEmpty() ? QObject::tr("No preview could be made of %1.").arg(m_url.toDisplayString()) : error;
    if (!m_image.isNull()) {
        m_error.clear();
    }
    if (!m_response) {
        return;
    }
    // QML connects to finished() only after its request returned, and on its own thread: a
    // queued call announces the answer there, and is dropped if the response is deleted first.
    QQuickImageResponse *response = m_response;
    QMetaObject::invokeMethod(
        response,
        [response] {
            Q_EMIT response->finished();
        },
        Qt::QueuedConnection);
}

bool PreviewRequest::isFinished() const
{
    QMutexLocker locker(&m_mutex);
    return m_finished;
}

QImage PreviewRequest::image() const
{
    QMutexLocker locker(&m_mutex);
    return m_image;
}

QString PreviewRequest::error() const
{
    QMutexLocker locker(&m_mutex);
    return m_error;
}

// Read and written without the mutex, unlike the other changing fields.
bool PreviewRequest::wasRetried() const
{
    return m_retried;
}

void PreviewRequest::setRetried()
{
    m_retried = true;
}

void PreviewInbox::attach(QObject *scheduler)
{
    QMutexLocker locker(&m_mutex);
    m_scheduler = scheduler;
    // Closed only by a null scheduler. Before the first attach(), requests are accepted and kept,
    // though wake() has nobody to call.
    m_closed = !scheduler;
    // A call queued for an earlier scheduler must not keep the new one from being woken.
    m_woken = false;
}

bool PreviewInbox::post(const PreviewRequestPointer &request)
{
    QMutexLocker locker(&m_mutex);
    if (m_closed) {
        return false;
    }
    m_requests.append(request);
    wake();
    return true;
}

void PreviewInbox::postCancel(const PreviewRequestPointer &request)
{
    QMutexLocker locker(&m_mutex);
    if (m_closed) {
        return;
    }
    m_cancelled.append(request);
    wake();
}

// Replaces the contents of both lists. A request posted and cancelled in one batch appears in
// both.
void PreviewInbox::take(QVector<PreviewRequestPointer> *requests, QVector<PreviewRequestPointer> *cancelled)
{
    QMutexLocker locker(&m_mutex);
    *requests = std::exchange(m_requests, {});
    *cancelled = std::exchange(m_cancelled, {});
    // Reset under the same lock that empties the lists, so the next post queues a new call.
    m_woken = false;
}

void PreviewInbox::wake()
{
    // Called with the mutex held: the scheduler cannot detach (and go) meanwhile.
    if (m_woken || !m_scheduler) {
        return;
    }
    m_woken = true;
    // The slot is found by name at run time, so renaming it still compiles but stops the wake-ups.
    QMetaObject::invokeMethod(m_scheduler, "takeRequests", Qt::QueuedConnection);
}
