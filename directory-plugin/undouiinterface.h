// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <KIO/FileUndoManager>

#include <QPointer>

class UndoRouting;

/**
 * KIO's undo manager reports through one process-wide UiInterface. This one stands in for
 * KIO's default while a DirModel's undo runs: the errors go to that model (and to a box that
 * does not block, where its boxes are on), a copied file changed since the copy is kept (KIO
 * would ask in a blocking box) and the undo stops, and the questions before deleting go to
 * UndoConfirmation. For every other undo it does what KIO's default does, in a host that can
 * show widgets; in one that cannot, KIO's boxes would abort the process, so nothing is shown.
 */
class UndoUiInterface : public KIO::FileUndoManager::UiInterface
{
public:
    explicit UndoUiInterface(UndoRouting *routing);

    void jobError(KIO::Job *job) override;
    bool copiedFileWasModified(const QUrl &src, const QUrl &dest, const QDateTime &srcTime, const QDateTime &destTime) override;
    void virtual_hook(int id, void *data) override;

private:
    QPointer<UndoRouting> m_routing;
};
