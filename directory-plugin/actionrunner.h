// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include "fileactions.h"
#include "trashlocation.h"

#include <QObject>
#include <QUrl>
#include <QVariant>

class KDirModel;
class KFileItem;
class KJob;

/**
 * Runs a row's file actions for DirModel: checks the target, starts the KIO job (or shows the
 * properties, or copies the location) and reports each outcome through actionFinished().
 *
 * Before an action touches an entry it checks, beyond the form of the URL (targeturl.h):
 * trash: targets only as an entry of the listing, directly in the trash; no local target
 * inside a trash folder (trashlocation.h); the file at a listed entry's path still being that
 * entry (entryidentity.h); and for an open, where a desktop entry of type Link leads
 * (desktoplink.h), as if it were the target itself. Jobs have no parent and delete themselves;
 * their results reach this object as long as it lives. Nothing runs a nested event loop: the
 * properties dialog is not modal, and error boxes, where they are on, do not block.
 */
class ActionRunner : public QObject
{
    Q_OBJECT

public:
    struct Settings {
        bool showErrorDialogs = true;
        FileActions::ListOptions list;
    };

    /// @p dirModel lists the entries that targets are looked up in.
    explicit ActionRunner(KDirModel *dirModel, QObject *parent = nullptr);

    /**
     * Runs @p actionId for the row whose entry is @p rowItem (null when the row is no entry)
     * and whose URL is @p rowUrl. The "url" of an @p actionArgument map names the target
     * instead. Returns true when a job was started (open, open containing folder, trash,
     * restore, delete, open with).
     */
    bool trigger(const KFileItem &rowItem, const QUrl &rowUrl, const QString &actionId, const QVariant &actionArgument, const Settings &settings);

    /// Renames @p item to @p newName, recorded for undo; answers as KDirModel::setData does.
    bool rename(const KFileItem &item, const QString &newName, const Settings &settings);

    /// Undoes the newest operation of KIO's undo manager; false when nothing was started.
    bool undo(const Settings &settings);

Q_SIGNALS:
    /// Once for every trigger() of an action it knows, after the job or the refusal; also for rename() and undo().
    void actionFinished(const QString &actionId, const QUrl &url, bool success, const QString &errorString);

private:
    KFileItem listedItem(const KFileItem &rowItem, const QUrl &url) const;
    QString placeProblem(const QUrl &target, const KFileItem &listed, TrashLocation::Links links) const;
    QString identityProblem(const QUrl &target, const KFileItem &listed) const;
    QString linkProblem(const QUrl &target, const KFileItem &listed) const;

    bool open(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors);
    bool openContaining(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors);
    bool trash(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors);
    bool restore(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors);
    bool remove(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors);
    bool openWith(const QUrl &target, const KFileItem &listed, const QString &service, const QString &actionId, bool showErrors);
    void showProperties(const QUrl &target, const KFileItem &listed, const QString &actionId);
    void copyLocation(const QUrl &target, const QString &actionId);

    enum class Launch {
        No,
        /// The job ends by starting a program: watched for KIO's lost start (see watchLaunch()).
        Yes,
    };
    /// Reports the outcome of @p job when it finishes, with a box for a failure where @p showErrors.
    void watch(KJob *job, const QString &actionId, const QUrl &url, bool showErrors, Launch launch = Launch::No);
    void watchLaunch(KJob *job, const QString &actionId, const QUrl &url);
    /// Reports an outcome after the current call has returned, as a job's would be.
    void report(const QString &actionId, const QUrl &url, bool success, const QString &errorString);

    KDirModel *m_dirModel;
};
