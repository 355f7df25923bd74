// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "undoconfirmation.h"

#include "fileactions.h"
#include "undorouting.h"

#include <KIO/FileUndoManager>
#include <KIO/WorkerBase>

#include <QObject>
#include <QWidget>

// Answers the undo manager's question before files are deleted, either by passing it to KIO's own
// dialog object or by refusing it. In both cases the answer leaves through this object's
// askUserDeleteResult signal, which is why the dialog's result is relayed. A refusal is also
// reported to the routing object through stopped(), so that the caller of a routed undo learns the
// reason. The other kinds of question are answered with a cancel at once.
UndoConfirmation::UndoConfirmation(UndoRouting *routing)
    : KIO::AskUserActionInterface(routing)
    , m_routing(routing)
{
}

// Looks KIO's object up on first need and keeps it in a guarded pointer, so a later call finds it
// again, or repeats the lookup if it was destroyed. Null means that no dialog can be shown, and
// askUserDelete() then refuses.
KIO::AskUserActionInterface *UndoConfirmation::kioInterface()
{
    if (m_kio || !FileActions::canShowWidgets()) {
        return m_kio;
    }
    // KIO's default interface hands out its own dialogs, the same object every time.
    KIO::FileUndoManager::UiInterface defaults;
    KIO::AskUserActionInterface *kio = nullptr;
    defaults.virtual_hook(KIO::FileUndoManager::UiInterface::HookGetAskUserActionInterface, &kio);
    // Getting this object back would make askUserDelete() call itself without end.
    if (!kio || kio == this) {
        return nullptr;
    }
    m_kio = kio;
    // Reached once per KIO object, because m_kio ends later calls early; a second connection would
    // emit every answer twice.
    connect(kio,
            &KIO::AskUserActionInterface::askUserDeleteResult,
            this,
            [this](bool allowDelete, const QList<QUrl> &urls, DeletionType type, QWidget *parent) {
                // stopped() does nothing when no routed undo is running, so a refusal in an undo
                // started elsewhere is just relayed.
                if (!allowDelete && m_routing) {
                    m_routing->stopped(QObject::tr("The undo was canceled."));
                }
                Q_EMIT askUserDeleteResult(allowDelete, urls, type, parent);
            });
    return m_kio;
}

void UndoConfirmation::askUserDelete(const QList<QUrl> &urls, DeletionType deletionType, ConfirmationType confirmationType, QWidget *parent)
{
    // isRouting() has to be tested before showsBoxes(), which keeps the value of the last routed
    // undo after it has ended. With a routed undo and boxes off this is false; with no routed undo
    // it is true, and kioInterface() decides alone.
    const bool mayAsk = !m_routing || !m_routing->isRouting() || m_routing->showsBoxes();
    KIO::AskUserActionInterface *kio = mayAsk ? kioInterface() : nullptr;
    if (kio) {
        kio->askUserDelete(urls, deletionType, confirmationType, parent);
        return;
    }
    // This ends the routing at once, so isRouting() is already false when the queued answer below
    // is delivered.
    if (m_routing) {
        m_routing->stopped(QObject::tr("Undoing this deletes files, which needs a confirmation, and this model shows no dialogs."));
    }
    // Answered as the dialog would answer it, after this call returns.
    QMetaObject::invokeMethod(
        this,
        [this, urls, deletionType, parent] {
            Q_EMIT askUserDeleteResult(false, urls, deletionType, parent);
        },
        Qt::QueuedConnection);
}

void UndoConfirmation::askUserRename(KJob *job,
                                     const QString &,
                                     const QUrl &,
                                     const QUrl &,
                                     KIO::RenameDialog_Options,
                                     KIO::filesize_t,
                                     KIO::filesize_t,
                                     const QDateTime &,
                                     const QDateTime &,
                                     const QDateTime &,
                                     const QDateTime &)
{
    // Emitted before this call returns, unlike the refusal to delete; the job is passed along so
    // that the receiver can tell which question was answered.
    Q_EMIT askUserRenameResult(KIO::Result_Cancel, QUrl(), job);
}

void UndoConfirmation::askUserSkip(KJob *job, KIO::SkipDialog_Options, const QString &)
{
    Q_EMIT askUserSkipResult(KIO::Result_Cancel, job);
}

#if QT_VERSION_MAJOR >= 6
void UndoConfirmation::requestUserMessageBox(MessageDialogType,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             QWidget *)
{
    Q_EMIT messageBoxResult(KIO::WorkerBase::Cancel);
}

void UndoConfirmation::askIgnoreSslErrors(const QVariantMap &, QWidget *)
{
    Q_EMIT askIgnoreSslErrorsResult(0);
}
#else
void UndoConfirmation::requestUserMessageBox(MessageDialogType,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const QString &,
                                             const KIO::MetaData &,
                                             QWidget *)
{
    Q_EMIT messageBoxResult(KIO::WorkerBase::Cancel);
}
#endif
