// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QAbstractItemModel;
class QQuickWindow;

/**
 * Saves one picture of the window as PNG once the folder listing has completed, the window
 * says that its applications have been read (its applicationsReady property) and the views
 * have settled, then reports whether it was written.
 */
class ScreenshotTaker : public QObject
{
    Q_OBJECT

public:
    ScreenshotTaker(QQuickWindow *window, QAbstractItemModel *files, const QString &fileName, QObject *parent = nullptr);
    ~ScreenshotTaker() override;

    void start();

Q_SIGNALS:
    void finished(bool written);

private:
    void poll();
    bool filesListed() const;
    bool save();

    QPointer<QQuickWindow> m_window;
    QPointer<QAbstractItemModel> m_files;
    QString m_fileName;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_lastFileRows = -1;
    int m_stableTicks = 0;
};
