// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "previewscheduler.h"

#include <KCoreDirLister>
#include <KFileItem>
#include <KIO/PreviewJob>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>

namespace
{
QString failureKey(const QUrl &url, qint64 modificationTime)
{
    return QString::number(modificationTime) + QLatin1Char(' ') + url.toString(QUrl::FullyEncoded);
}

// Where the freedesktop thumbnail cache lives. KIO 6 makes only its size folders and fails
// when this one is missing, as it is in a new home.
void ensureThumbnailCache()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
    if (QFileInfo::exists(cache) || !QDir().mkpath(cache)) {
        return;
    }
    QFile::setPermissions(cache, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The preview as QML shows it: within the requested box, pixels as they are.
QImage fitted(const QPixmap &preview, const QSize &box)
{
    QImage image = preview.toImage();
    image.setDevicePixelRatio(1.0);
    if (image.width() > box.width() || image.height() > box.height()) {
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}
}

PreviewScheduler::PreviewScheduler(std::shared_ptr<PreviewInbox> inbox, QObject *parent)
    : QObject(parent)
    , m_inbox(std::move(inbox))
{
    m_stallCheck.setInterval(StallTimeout / 4);
    connect(&m_stallCheck, &QTimer::timeout, this, &PreviewScheduler::checkStalled);
    m_inbox->attach(this);
}

PreviewScheduler::~PreviewScheduler()
{
    m_inbox->attach(nullptr);
    QVector<PreviewRequestPointer> requests;
    QVector<PreviewRequestPointer> cancelled;
    m_inbox->take(&requests, &cancelled);
    const QString error = QObject::tr("No preview can be made any more: the QML engine is shutting down.");
    for (const PreviewRequestPointer &request : std::as_const(requests)) {
        request->finish(QImage(), error);
    }
    for (const PreviewRequestPointer &request : m_waiting) {
        request->finish(QImage(), error);
    }
    while (!m_jobs.empty()) {
        endJob(m_jobs.back().get(), error);
    }
}

const PreviewSettings &PreviewScheduler::settings() const
{
    return m_settings;
}

void PreviewScheduler::reloadSettings()
{
    m_settings.reload();
}

bool PreviewScheduler::hasFailed(const QUrl &url, qint64 modificationTime) const
{
    return !m_failures.isEmpty() && m_failures.contains(failureKey(url, modificationTime));
}

void PreviewScheduler::takeRequests()
{
    QVector<PreviewRequestPointer> requests;
    QVector<PreviewRequestPointer> cancelled;
    m_inbox->take(&requests, &cancelled);
    for (const PreviewRequestPointer &request : std::as_const(requests)) {
        if (request->isCancelled()) {
            request->finish(QImage(), QObject::tr("The preview was cancelled."));
            continue;
        }
        m_waiting.push_back(request);
        ++m_liveWaiting;
    }
    for (const PreviewRequestPointer &request : std::as_const(cancelled)) {
        cancel(request);
    }
    // Too many live Images at once: the oldest requests are the least likely to be in view.
    while (m_liveWaiting > MaxWaiting && !m_waiting.empty()) {
        const PreviewRequestPointer oldest = m_waiting.front();
        m_waiting.pop_front();
        if (!oldest->isFinished()) {
            --m_liveWaiting;
            oldest->finish(QImage(), QObject::tr("Too many previews are waiting."));
        }
    }
    compactWaiting();
    startJobs();
}

void PreviewScheduler::cancel(const PreviewRequestPointer &request)
{
    for (const std::unique_ptr<Job> &job : m_jobs) {
        for (auto it = job->requests.begin(); it != job->requests.end(); ++it) {
            if (!it->removeOne(request)) {
                continue;
            }
            request->finish(QImage(), QObject::tr("The preview was cancelled."));
            if (!it->isEmpty()) {
                return;
            }
            const QUrl url = it.key();
            job->requests.erase(it);
            if (job->requests.isEmpty()) {
                // Nothing is asked of the job any more: it stops, whether KIO began it or not.
                endJob(job.get(), QString());
                scheduleStart();
                return;
            }
            // KIO stops working on the file, or drops it from its queue; it may end the job
            // right here, which deletes the entry: nothing of it is used after this call.
            KIO::PreviewJob *previewJob = job->job;
            previewJob->removeItem(url);
            return;
        }
    }
    if (!request->isFinished()) {
        --m_liveWaiting;
        request->finish(QImage(), QObject::tr("The preview was cancelled."));
    }
}

void PreviewScheduler::compactWaiting()
{
    if (m_waiting.size() <= size_t(2 * m_liveWaiting + 64)) {
        return;
    }
    m_waiting.erase(std::remove_if(m_waiting.begin(),
                                   m_waiting.end(),
                                   [](const PreviewRequestPointer &request) {
                                       return request->isFinished();
                                   }),
                    m_waiting.end());
}

void PreviewScheduler::startJobs()
{
    while (m_jobs.size() < size_t(MaxJobs) && m_liveWaiting > 0) {
        startJob();
    }
    if (m_jobs.empty()) {
        m_stallCheck.stop();
    } else if (!m_stallCheck.isActive()) {
        m_stallCheck.start();
    }
}

KFileItem PreviewScheduler::itemFor(const PreviewRequest &request, QString *error) const
{
    const QUrl url = request.url();
    if (url.isLocalFile()) {
        // Looked at without opening it: a FIFO or a device stays untouched.
        struct stat status;
        if (::stat(QFile::encodeName(url.toLocalFile()).constData(), &status) != 0) {
            *error = QObject::tr("%1 does not exist.").arg(url.toDisplayString(QUrl::PreferLocalFile));
            return KFileItem();
        }
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            *error = QObject::tr("%1 is neither a file nor a folder.").arg(url.toDisplayString(QUrl::PreferLocalFile));
            return KFileItem();
        }
    }
    // The entry as the folder's listing knows it, type and size included.
    KFileItem item = KCoreDirLister::cachedItemForUrl(url);
    if (item.isNull() && url.isLocalFile()) {
        item = KFileItem(url);
    }
    if (item.isNull() || !m_settings.canPreview(item)) {
        *error = QObject::tr("No preview can be made of %1.").arg(url.toDisplayString(QUrl::PreferLocalFile));
        return KFileItem();
    }
    return item;
}

void PreviewScheduler::startJob()
{
    if (!m_cacheChecked) {
        m_cacheChecked = true;
        ensureThumbnailCache();
    }
    m_settings.reload();

    auto job = std::make_unique<Job>();
    KFileItemList items;
    int live = 0;
    for (auto it = m_waiting.begin(); it != m_waiting.end() && items.size() < MaxBatch && live < MaxBatch * 8;) {
        const PreviewRequestPointer request = *it;
        if (request->isFinished()) {
            it = m_waiting.erase(it);
            continue;
        }
        ++live;
        if (job->size.isValid() && request->size() != job->size) {
            ++it;
            continue;
        }
        it = m_waiting.erase(it);
        --m_liveWaiting;
        QString error;
        const KFileItem item = itemFor(*request, &error);
        if (item.isNull()) {
            request->finish(QImage(), error);
            continue;
        }
        job->size = request->size();
        QVector<PreviewRequestPointer> &forUrl = job->requests[item.url()];
        if (forUrl.isEmpty()) {
            items.append(item);
        }
        forUrl.append(request);
    }
    if (items.isEmpty()) {
        return;
    }

    const QStringList plugins = m_settings.enabledPlugins();
    // The size is in device pixels already: QML multiplies sourceSize by the ratio.
    job->job = new KIO::PreviewJob(items, job->size, &plugins);
    // The sizes were checked against the settings as read now; KIO's copy may be older.
    job->job->setIgnoreMaximumSize(true);
    job->sinceProgress.start();
    Job *entry = job.get();
    connect(entry->job, &KIO::PreviewJob::gotPreview, this, [this, entry](const KFileItem &item, const QPixmap &preview) {
        delivered(entry, item, preview);
    });
    connect(entry->job, &KIO::PreviewJob::failed, this, [this, entry](const KFileItem &item) {
        failed(entry, item);
    });
    connect(entry->job, &KJob::result, this, [this, entry] {
        finished(entry);
    });
    m_jobs.push_back(std::move(job));
}

void PreviewScheduler::delivered(Job *job, const KFileItem &item, const QPixmap &preview)
{
    job->sinceProgress.start();
    const QVector<PreviewRequestPointer> requests = job->requests.take(item.url());
    if (requests.isEmpty()) {
        return;
    }
    const QImage image = fitted(preview, job->size);
    for (const PreviewRequestPointer &request : requests) {
        request->finish(image, QString());
    }
}

void PreviewScheduler::failed(Job *job, const KFileItem &item)
{
    job->sinceProgress.start();
    const QVector<PreviewRequestPointer> requests = job->requests.take(item.url());
    if (requests.isEmpty()) {
        return;
    }
    rememberFailure(item.url(), requests.constFirst()->modificationTime());
    const QString error = QObject::tr("No preview could be made of %1.").arg(item.url().toDisplayString(QUrl::PreferLocalFile));
    for (const PreviewRequestPointer &request : requests) {
        request->finish(QImage(), error);
    }
    Q_EMIT previewFailed(item.url());
}

void PreviewScheduler::finished(Job *job)
{
    // KIO deletes the job itself once it has finished.
    job->job = nullptr;
    endJob(job, QString());
    scheduleStart();
}

void PreviewScheduler::scheduleStart()
{
    // Not from inside KIO's or a cancellation's call: the requests still to be cancelled in
    // the same batch would otherwise go into jobs first.
    if (m_startScheduled) {
        return;
    }
    m_startScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_startScheduled = false;
            startJobs();
        },
        Qt::QueuedConnection);
}

void PreviewScheduler::checkStalled()
{
    std::vector<PreviewRequestPointer> again;
    for (size_t index = 0; index < m_jobs.size();) {
        Job *job = m_jobs.at(index).get();
        if (job->sinceProgress.elapsed() < StallTimeout) {
            ++index;
            continue;
        }
        // One worker serves every job, so all of them wait on the file it is stuck on, which
        // no job names. Each request gets one more try: the stuck file, now a FIFO, say, is
        // turned down before it reaches a job; one that stalls again is given up.
        for (auto it = job->requests.begin(); it != job->requests.end(); ++it) {
            QVector<PreviewRequestPointer> givenUp;
            for (const PreviewRequestPointer &request : std::as_const(*it)) {
                if (request->wasRetried()) {
                    givenUp.append(request);
                    continue;
                }
                request->setRetried();
                again.push_back(request);
            }
            *it = givenUp;
        }
        endJob(job, QObject::tr("Making the preview took too long."));
    }
    for (auto it = again.rbegin(); it != again.rend(); ++it) {
        m_waiting.push_front(*it);
        ++m_liveWaiting;
    }
    startJobs();
}

void PreviewScheduler::endJob(Job *job, const QString &error)
{
    if (job->job) {
        disconnect(job->job, nullptr, this, nullptr);
        job->job->kill(KJob::Quietly);
        job->job = nullptr;
    }
    for (auto it = job->requests.cbegin(); it != job->requests.cend(); ++it) {
        for (const PreviewRequestPointer &request : *it) {
            request->finish(QImage(), error);
        }
    }
    job->requests.clear();
    const auto found = std::find_if(m_jobs.begin(), m_jobs.end(), [job](const std::unique_ptr<Job> &entry) {
        return entry.get() == job;
    });
    if (found != m_jobs.end()) {
        m_jobs.erase(found);
    }
}

void PreviewScheduler::rememberFailure(const QUrl &url, qint64 modificationTime)
{
    const QString key = failureKey(url, modificationTime);
    if (m_failures.contains(key)) {
        return;
    }
    m_failures.insert(key);
    m_failureOrder.push_back(key);
    while (m_failureOrder.size() > size_t(MaxFailures)) {
        m_failures.remove(m_failureOrder.front());
        m_failureOrder.pop_front();
    }
}
