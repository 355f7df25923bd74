// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationlauncher.h"

#include "applicationentry.h"

#include <KIO/ApplicationLauncherJob>
#include <KServiceAction>

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

namespace
{
// D-Bus activation calls the application by its desktop entry name. libdbus aborts the
// process when that is no valid bus name, so such a file is refused before KIO sees it.
bool isValidBusName(const QString &name)
{
    static const QRegularExpression element(QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*$"));
    if (name.isEmpty() || name.size() > 255) {
        return false;
    }
    const QStringList elements = name.split(QLatin1Char('.'));
    if (elements.size() < 2) {
        return false;
    }
    for (const QString &part : elements) {
        if (!element.match(part).hasMatch()) {
            return false;
        }
    }
    return true;
}
}

ApplicationLauncher::ApplicationLauncher(QObject *parent)
    : QObject(parent)
{
}

ApplicationLauncher::~ApplicationLauncher() = default;

void ApplicationLauncher::setShowErrorDialogs(bool show)
{
    m_showErrorDialogs = show;
}

bool ApplicationLauncher::launch(const KService::Ptr &service, const QString &desktopAction, const QList<QUrl> &urls)
{
    if (!service) {
        return false;
    }
    const QString storageId = service->storageId();
    KServiceAction action;
    if (!desktopAction.isEmpty()) {
        const QList<KServiceAction> actions = service->actions();
        const auto it = std::find_if(actions.cbegin(), actions.cend(), [&desktopAction](const KServiceAction &candidate) {
            return candidate.name() == desktopAction && !candidate.isSeparator() && !candidate.noDisplay();
        });
        if (it == actions.cend()) {
            return false;
        }
        action = *it;
    }

    if (ApplicationEntry::isDBusActivatable(*service) && !isValidBusName(service->desktopEntryName())) {
        const QString error =
            QObject::tr("%1 cannot be started: it asks for D-Bus activation, but its file name %2 is no D-Bus name.").arg(service->name(), storageId);
        // Reported as a job's failure is: after the caller has returned.
        QTimer::singleShot(0, this, [this, storageId, desktopAction, error] {
            report(storageId, desktopAction, false, error);
        });
        return true;
    }

    // No ui delegate: KIO's own error boxes run a modal event loop, and without a QApplication
    // they abort the process. Errors are reported below instead.
    auto *job = desktopAction.isEmpty() ? new KIO::ApplicationLauncherJob(service) : new KIO::ApplicationLauncherJob(action);
    job->setUrls(urls);
    connect(job, &KJob::result, this, [this, storageId, desktopAction](KJob *job) {
        if (!job->error()) {
            report(storageId, desktopAction, true, QString());
            return;
        }
        const QString error = job->errorString();
        report(storageId, desktopAction, false, error.isEmpty() ? QObject::tr("The application could not be started.") : error);
    });
    job->start();
    return true;
}

void ApplicationLauncher::report(const QString &storageId, const QString &desktopAction, bool success, const QString &errorString)
{
    Q_EMIT finished(storageId, desktopAction, success, errorString);
    if (!success) {
        showError(errorString);
    }
}

void ApplicationLauncher::showError(const QString &errorString)
{
    // A widget without a QApplication aborts the process.
    if (!m_showErrorDialogs || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        return;
    }
    // Shown, never exec()ed: the host's event loop goes on and the box closes itself.
    auto *box = new QMessageBox(QMessageBox::Critical, QObject::tr("Error"), errorString, QMessageBox::Close);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}
