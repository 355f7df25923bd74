// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <KService>

#include <QObject>
#include <QUrl>

class KJob;

/**
 * Starts applications and their desktop actions through KIO and tells how each start ended.
 *
 * KIO does what a desktop's launcher does (field codes, a terminal for Terminal=true, D-Bus
 * activation, startup notification on X11, the activation token on Wayland). A failed start is
 * reported through finished() and, when error boxes are on in a QApplication host, in a box
 * that is shown without blocking: nothing here runs an event loop of its own.
 */
class ApplicationLauncher : public QObject
{
    Q_OBJECT

public:
    explicit ApplicationLauncher(QObject *parent = nullptr);
    ~ApplicationLauncher() override;

    void setShowErrorDialogs(bool show);

    /**
     * Starts @p service, or its desktop action @p desktopAction when that is not empty, with
     * @p urls for its field codes. finished() follows once, from the event loop. Answers false,
     * starting nothing, when the service has no such action to show (hidden ones included).
     */
    bool launch(const KService::Ptr &service, const QString &desktopAction, const QList<QUrl> &urls);

Q_SIGNALS:
    void finished(const QString &storageId, const QString &desktopAction, bool success, const QString &errorString);

private:
    void report(const QString &storageId, const QString &desktopAction, bool success, const QString &errorString);
    void showError(const QString &errorString);

    bool m_showErrorDialogs = true;
};
