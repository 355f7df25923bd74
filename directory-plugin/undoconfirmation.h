// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <KIO/AskUserActionInterface>

#include <QPointer>

class UndoRouting;

/**
 * The questions KIO's undo manager asks before an undo deletes files (undoing a copy deletes
 * the copies). KIO's undo manager connects to the first such object it is given and keeps
 * using it, so this one stays for the process's life and decides per request: asked for an
 * undo that a DirModel started with error boxes off, or in a host that cannot show KIO's
 * dialog, it answers no (the undo does not run) and says why; otherwise it hands the question
 * to KIO's own dialog, which does not block.
 */
class UndoConfirmation : public KIO::AskUserActionInterface
{
public:
    explicit UndoConfirmation(UndoRouting *routing);

    void askUserDelete(const QList<QUrl> &urls, DeletionType deletionType, ConfirmationType confirmationType, QWidget *parent) override;

    // Never asked by the undo manager; answered as canceled.
    void askUserRename(KJob *job,
                       const QString &title,
                       const QUrl &src,
                       const QUrl &dest,
                       KIO::RenameDialog_Options options,
                       KIO::filesize_t sizeSrc,
                       KIO::filesize_t sizeDest,
                       const QDateTime &ctimeSrc,
                       const QDateTime &ctimeDest,
                       const QDateTime &mtimeSrc,
                       const QDateTime &mtimeDest) override;
    void askUserSkip(KJob *job, KIO::SkipDialog_Options options, const QString &errorText) override;
#if QT_VERSION_MAJOR >= 6
    void requestUserMessageBox(MessageDialogType type,
                               const QString &text,
                               const QString &title,
                               const QString &primaryActionText,
                               const QString &secondaryActionText,
                               const QString &primaryActionIconName,
                               const QString &secondaryActionIconName,
                               const QString &dontAskAgainName,
                               const QString &details,
                               QWidget *parent) override;
    void askIgnoreSslErrors(const QVariantMap &sslErrorData, QWidget *parent) override;
#else
    void requestUserMessageBox(MessageDialogType type,
                               const QString &text,
                               const QString &title,
                               const QString &primaryActionText,
                               const QString &secondaryActionText,
                               const QString &primaryActionIconName,
                               const QString &secondaryActionIconName,
                               const QString &dontAskAgainName,
                               const QString &details,
                               const KIO::MetaData &sslMetaData,
                               QWidget *parent) override;
#endif

private:
    KIO::AskUserActionInterface *kioInterface();

    QPointer<UndoRouting> m_routing;
    QPointer<KIO::AskUserActionInterface> m_kio;
};
