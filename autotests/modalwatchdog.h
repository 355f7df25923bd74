// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

/// What the watchdog saw of a dialog before it closed it.
struct ClosedDialog {
    QString className;
    QString title;
    QStringList texts; ///< the texts of the dialog's labels
    QUrl propertiesUrl; ///< the URL of a properties dialog, empty for other dialogs
    bool modal = false; ///< whether it was shown modal (application or window modal)
    int loopLevel = 0; ///< how many event loops ran when it was closed: a nested one shows here
};

/**
 * Closes every dialog that appears while it lives and remembers what it closed.
 *
 * Checks every 50 ms, since a dialog can appear several event-loop turns after the call
 * that caused it; a modal dialog's own event loop keeps the timer running.
 */
class ModalWatchdog : public QObject
{
    Q_OBJECT

public:
    explicit ModalWatchdog(QObject *parent = nullptr);

    QList<ClosedDialog> closed() const;
    /// Returns what was closed so far and forgets it.
    QList<ClosedDialog> takeClosed();

private:
    void check();

    QTimer m_timer;
    QList<ClosedDialog> m_closed;
};
