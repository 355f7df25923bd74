// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "previewrequest.h"
#include "previewsettings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class KFileItem;
class KJob;
class QPixmap;

namespace KIO
{
class PreviewJob;
}

/**
 * Makes the previews that QML asks for, with KIO::PreviewJob on the GUI thread.
 *
 * Requests wait in arrival order and go to jobs of at most MaxBatch files of one size, at
 * most MaxJobs jobs at a time, so that what QML asked for last does not wait behind a whole
 * folder. A cancelled request leaves its job (KIO drops the file, or stops the file it is
 * working on). Every request is answered: with the preview, or with an error when KIO failed,
 * the file cannot be previewed, the request was cancelled, or a job made no progress for
 * StallTimeout ms (a thumbnailer stuck on a file replaced by a FIFO, say).
 *
 * Memory: the scheduler holds no preview; each goes to its response as soon as KIO delivers
 * it. Waiting requests (a few hundred bytes each) exist only for live Images and are capped at
 * MaxWaiting, beyond which the oldest is answered with an error; failures are remembered
 * for at most MaxFailures files.
 */
class PreviewScheduler : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxJobs = 3;
    // Small: while a folder is still being listed its first rows are soon other files, and a
    // small job wastes less on them; the last jobs of a screenful also end closer together.
    static constexpr int MaxBatch = 4;
    static constexpr int MaxWaiting = 4096;
    static constexpr int MaxFailures = 4096;
    static constexpr int StallTimeout = 20000;

    explicit PreviewScheduler(std::shared_ptr<PreviewInbox> inbox, QObject *parent = nullptr);
    ~PreviewScheduler() override;

    const PreviewSettings &settings() const;
    void reloadSettings();

    /// Whether KIO could not preview @p url as it was at @p modificationTime.
    bool hasFailed(const QUrl &url, qint64 modificationTime) const;

Q_SIGNALS:
    /// KIO made no preview of @p url: its "thumbnail" is empty from now on, until it changes.
    void previewFailed(const QUrl &url);

private Q_SLOTS:
    void takeRequests();

private:
    struct Job {
        KIO::PreviewJob *job = nullptr;
        QSize size;
        QHash<QUrl, QVector<PreviewRequestPointer>> requests;
        QElapsedTimer sinceProgress;
    };

    void cancel(const PreviewRequestPointer &request);
    void startJobs();
    void scheduleStart();
    void startJob();
    KFileItem itemFor(const PreviewRequest &request, QString *error) const;
    void delivered(Job *job, const KFileItem &item, const QPixmap &preview);
    void failed(Job *job, const KFileItem &item);
    void finished(Job *job);
    void checkStalled();
    void endJob(Job *job, const QString &error);
    void rememberFailure(const QUrl &url, qint64 modificationTime);
    void compactWaiting();

    std::shared_ptr<PreviewInbox> m_inbox;
    PreviewSettings m_settings;
    std::deque<PreviewRequestPointer> m_waiting;
    int m_liveWaiting = 0;
    std::vector<std::unique_ptr<Job>> m_jobs;
    QTimer m_stallCheck;
    QSet<QString> m_failures;
    std::deque<QString> m_failureOrder;
    bool m_cacheChecked = false;
    bool m_startScheduled = false;
};
