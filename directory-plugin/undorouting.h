// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class UndoConfirmation;

/**
 * DirModel's undo over KIO's process-wide undo manager (shared with every other view of the
 * process, and over D-Bus with the desktop's file manager). One object for the process: it
 * puts UndoUiInterface in place of KIO's default (a host that set its own keeps it) and routes
 * what an undo started through undo() reports back to the caller: KIO's error text, or why the
 * undo did not run. One undo runs at a time.
 */
class UndoRouting : public QObject
{
    Q_OBJECT

public:
    static UndoRouting *instance();

    /**
     * Undoes the newest operation on the stack. @p showBoxes: whether errors may also show in a
     * box (one that does not block) and questions in KIO's dialogs. Answers false, and does
     * nothing, when there is nothing to undo or an undo runs already. @p done is called once,
     * after the undo has ended, with its outcome; not at all when @p context is gone by then.
     */
    using Done = std::function<void(bool success, const QString &errorString)>;
    bool undo(QObject *context, bool showBoxes, const Done &done);

    /// Whether an undo started through undo() is running.
    bool isRouting() const;
    bool showsBoxes() const;
    UndoConfirmation *confirmation() const;

    /// The running undo met an error; the first one is what the caller learns.
    void failed(const QString &errorString);
    /// The running undo did not start or stopped short, and will not report its end.
    void stopped(const QString &errorString);

private:
    explicit UndoRouting(QObject *parent);
    void finish(bool success, const QString &errorString);
    void undoJobFinished();

    UndoConfirmation *m_confirmation;
    bool m_routing = false;
    bool m_showBoxes = false;
    QString m_error;
    QPointer<QObject> m_context;
    Done m_done;
};
