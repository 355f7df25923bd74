// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "screenshottaker.h"

#include <KDirLister>
#include <KDirModel>

#include <QAbstractProxyModel>
#include <QImage>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>

#include <cstdio>

namespace
{
constexpr int pollInterval = 100;
// The views need a few frames after the last rows arrived to lay out and load icons.
constexpr int settleTicks = 4;
constexpr qint64 deadline = 30000;
}

ScreenshotTaker::ScreenshotTaker(QQuickWindow *window, QAbstractItemModel *files, const QString &fileName, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_files(files)
    , m_fileName(fileName)
{
    m_timer.setInterval(pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &ScreenshotTaker::poll);
}

ScreenshotTaker::~ScreenshotTaker() = default;

void ScreenshotTaker::start()
{
    m_clock.start();
    m_timer.start();
}

bool ScreenshotTaker::filesListed() const
{
    // The DirModel is a proxy over a KDirModel; its lister tells when the listing is done,
    // which a row count alone cannot for an empty folder.
    const auto *proxy = qobject_cast<QAbstractProxyModel *>(m_files.data());
    const auto *dirModel = proxy ? qobject_cast<KDirModel *>(proxy->sourceModel()) : nullptr;
    if (dirModel) {
        return dirModel->dirLister()->isFinished();
    }
    return m_files->rowCount() > 0;
}

void ScreenshotTaker::poll()
{
    if (!m_window || !m_files) {
        m_timer.stop();
        std::fprintf(stderr, "corvanta-demo: the window went away before the screenshot\n");
        Q_EMIT finished(false);
        return;
    }
    if (m_clock.elapsed() > deadline) {
        m_timer.stop();
        std::fprintf(stderr, "corvanta-demo: the listing or the application list did not complete in time, no screenshot taken\n");
        Q_EMIT finished(false);
        return;
    }

    const int fileRows = m_files->rowCount();
    // The application list is read in the background; the window says when it has come.
    const bool ready = filesListed() && fileRows == m_lastFileRows && m_window->property("applicationsReady").toBool();
    m_lastFileRows = fileRows;
    m_stableTicks = ready ? m_stableTicks + 1 : 0;
    if (m_stableTicks < settleTicks) {
        return;
    }

    m_timer.stop();
    Q_EMIT finished(save());
}

bool ScreenshotTaker::save()
{
    QImage image = m_window->grabWindow();
    if (image.isNull() && m_window->screen()) {
        // The software renderer on the offscreen platform cannot read its frame back; the
        // platform's screen can, from the window's backing store.
        image = m_window->screen()->grabWindow(m_window->winId()).toImage();
    }
    if (image.isNull() || !image.save(m_fileName, "PNG")) {
        std::fprintf(stderr, "corvanta-demo: cannot write the screenshot to %s\n", qPrintable(m_fileName));
        return false;
    }
    const qreal ratio = m_window->effectiveDevicePixelRatio();
    std::printf("corvanta-demo: wrote %s (window %dx%d)\n", qPrintable(m_fileName), qRound(m_window->width() * ratio), qRound(m_window->height() * ratio));
    std::fflush(stdout);
    return true;
}
