// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "undouiinterface.h"

#include "fileactions.h"
#include "undoconfirmation.h"
#include "undorouting.h"

#include <KIO/Job>

#include <QObject>

// Splits KIO's undo callbacks by who started the undo: while the routing object reports a routed
// undo, errors and changed copies go to its failed(), otherwise KIO's default behavior applies
// where widgets can be shown. The guarded pointer to the routing object may become null, and the
// default branch then handles everything.
UndoUiInterface::UndoUiInterface(UndoRouting *routing)
    : m_routing(routing)
{
}

void UndoUiInterface::jobError(KIO::Job *job)
{
    if (m_routing && m_routing->isRouting()) {
        m_routing->failed(job ? job->errorString() : QString());
        return;
    }
    if (FileActions::canShowWidgets() && job && job->uiDelegate()) {
        KIO::FileUndoManager::UiInterface::jobError(job);
    }
}

bool UndoUiInterface::copiedFileWasModified(const QUrl &src, const QUrl &dest, const QDateTime &srcTime, const QDateTime &destTime)
{
    if (m_routing && m_routing->isRouting()) {
        m_routing->failed(
            QObject::tr("%1 was changed after it was copied; it is kept, and the undo stopped.").arg(dest.toDisplayString(QUrl::PreferLocalFile)));
        // The text is passed to failed() before returning, so the error is already recorded when
        // the undo's end is reported.
        return false;
    }
    if (FileActions::canShowWidgets()) {
        return KIO::FileUndoManager::UiInterface::copiedFileWasModified(src, dest, srcTime, destTime);
    }
    // With nobody to ask, the changed copy is kept.
    return false;
}

void UndoUiInterface::virtual_hook(int id, void *data)
{
    if (id == HookGetAskUserActionInterface && m_routing) {
        *static_cast<KIO::AskUserActionInterface **>(data) = m_routing->confirmation();
        return;
    }
    KIO::FileUndoManager::UiInterface::virtual_hook(id, data);
}
