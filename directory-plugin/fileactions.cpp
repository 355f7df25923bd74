// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "fileactions.h"

#include "targeturl.h"

#include <KFileItem>
#include <KIO/CopyJob>
#include <KIO/JobUiDelegateFactory>
#include <KIO/OpenUrlJob>
#include <KPropertiesDialog>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

namespace
{
QVariantMap actionEntry(const QString &text, const QString &icon, const QString &actionId, const QVariantMap &argument)
{
    // Inserted at the end in ascending key order, the map places each key without comparing.
    QVariantMap entry;
    if (!argument.isEmpty()) {
        entry.insert(entry.constEnd(), QStringLiteral("actionArgument"), argument);
    }
    entry.insert(entry.constEnd(), QStringLiteral("actionId"), actionId);
    if (!icon.isEmpty()) {
        entry.insert(entry.constEnd(), QStringLiteral("icon"), icon);
    }
    entry.insert(entry.constEnd(), QStringLiteral("text"), text);
    return entry;
}

KJobUiDelegate *newJobUiDelegate()
{
    if (!FileActions::canShowWidgets()) {
        return nullptr;
    }
    KJobUiDelegate *delegate = KIO::createDefaultJobUiDelegate(KJobUiDelegate::AutoHandlingEnabled, nullptr);
    if (!delegate) {
        return nullptr;
    }
    // KIO 5 (5.103, 5.116) does not take error handling from the delegate's flags, KIO 6 does;
    // without it a failed job would tell the user nothing.
    delegate->setAutoErrorHandlingEnabled(true);
    delegate->setAutoWarningHandlingEnabled(true);
    return delegate;
}

void startOpenJob(const QUrl &url)
{
    // Running executables stays off (the job's default): opening a file never runs it.
    auto *job = new KIO::OpenUrlJob(url);
    job->setUiDelegate(newJobUiDelegate());
    job->start();
}

bool startTrashJob(const QUrl &url)
{
    KIO::Job *job = KIO::trash(url, KIO::DefaultFlags);
    if (!job) {
        return false;
    }
    job->setUiDelegate(newJobUiDelegate());
    job->start();
    return true;
}

void copyLocation(const QUrl &url)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return;
    }
    // The clipboard is readable by every program: a password must not travel with the URL.
    clipboard->setText(url.toString(QUrl::RemovePassword), QClipboard::Clipboard);
}

void showProperties(const QUrl &url)
{
    if (!FileActions::canShowWidgets()) {
        return;
    }
    KPropertiesDialog::showDialog(url, nullptr, true);
}
}

// KIO reports errors in widgets (message boxes, the open-with dialog); creating a widget in a
// host without QApplication, such as a plain QGuiApplication QML host, aborts the process.
bool FileActions::canShowWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

QVariantList FileActions::actionList(const KFileItem &item)
{
    // Constant: built once, each list shares it.
    static const QVariantMap separator{{QStringLiteral("type"), QStringLiteral("separator")}};

    const bool isDir = item.isDir();
    const QVariantMap argument{{QStringLiteral("url"), item.url()}};

    QVariantList list;
    list.reserve(6);
    list.append(
        actionEntry(QObject::tr("Open"), isDir ? QStringLiteral("folder-open") : QStringLiteral("document-open"), QStringLiteral("_corvanta_open"), argument));
    if (!isDir) {
        list.append(actionEntry(QObject::tr("Open Containing Folder"), QStringLiteral("folder-open"), QStringLiteral("_corvanta_open_containing"), argument));
    }
    list.append(separator);
    list.append(actionEntry(QObject::tr("Copy Location"), QStringLiteral("edit-copy"), QStringLiteral("_corvanta_copy_location"), argument));
    list.append(actionEntry(QObject::tr("Move to Trash"), QStringLiteral("user-trash"), QStringLiteral("_corvanta_trash"), argument));
    list.append(actionEntry(QObject::tr("Properties"), QStringLiteral("document-properties"), QStringLiteral("_corvanta_properties"), argument));
    return list;
}

bool FileActions::trigger(const QUrl &rowUrl, const QString &actionId, const QVariant &actionArgument)
{
    QUrl target = rowUrl;
    if (actionArgument.canConvert<QVariantMap>()) {
        const QVariantMap argument = actionArgument.toMap();
        const auto it = argument.constFind(QStringLiteral("url"));
        if (it != argument.constEnd()) {
            target = it->toUrl();
        }
    }
    if (!isSafeActionTarget(target)) {
        return false;
    }

    if (actionId.isEmpty() || actionId == QLatin1String("_corvanta_open")) {
        startOpenJob(target);
        return true;
    }
    if (actionId == QLatin1String("_corvanta_open_containing")) {
        startOpenJob(target.adjusted(QUrl::RemoveFilename));
        return true;
    }
    if (actionId == QLatin1String("_corvanta_copy_location")) {
        copyLocation(target);
        return false;
    }
    if (actionId == QLatin1String("_corvanta_trash")) {
        return startTrashJob(target);
    }
    if (actionId == QLatin1String("_corvanta_properties")) {
        showProperties(target);
        return false;
    }
    return false;
}
